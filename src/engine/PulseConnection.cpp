#include "engine/PulseConnection.h"

#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/thread-mainloop.h>

#include <QCoreApplication>  // translate() is thread-safe, so engine threads may call it
#include <vector>

namespace {

bool isFinal(pa_context_state_t state) {
    return state == PA_CONTEXT_FAILED || state == PA_CONTEXT_TERMINATED;
}

}  // namespace

PulseConnection::PulseConnection() {
    loop = pa_threaded_mainloop_new();
    if (loop && pa_threaded_mainloop_start(loop) < 0) {
        pa_threaded_mainloop_free(loop);
        loop = nullptr;
    }
    if (!loop)
        loopError = QCoreApplication::translate("Engine", "The sound system could not be started");
}

PulseConnection::~PulseConnection() {
    if (!loop) return;
    pa_threaded_mainloop_lock(loop);
    listeners.clear();
    if (context) {
        pa_context_set_state_callback(context, nullptr, nullptr);
        pa_context_disconnect(context);
        pa_context_unref(context);
        context = nullptr;
    }
    pa_threaded_mainloop_unlock(loop);
    pa_threaded_mainloop_stop(loop);
    pa_threaded_mainloop_free(loop);
}

void PulseConnection::connectInBackground() {
    if (!loop) return;
    lock();
    QString ignored;
    ensureConnectingLocked(&ignored);
    unlock();
}

void PulseConnection::lock() {
    if (loop) pa_threaded_mainloop_lock(loop);
}

void PulseConnection::unlock() {
    if (loop) pa_threaded_mainloop_unlock(loop);
}

pa_mainloop_api* PulseConnection::api() const {
    return loop ? pa_threaded_mainloop_get_api(loop) : nullptr;
}

PulseConnection::Readiness PulseConnection::ensureConnectingLocked(QString* error) {
    if (!loop) {
        *error = loopError;
        return Readiness::Failed;
    }
    if (!context || isFinal(pa_context_get_state(context))) {
        if (!startAttemptLocked(error)) return Readiness::Failed;
    }
    const pa_context_state_t state = pa_context_get_state(context);
    if (state == PA_CONTEXT_READY) return Readiness::Ready;
    if (isFinal(state)) {
        *error = errorTextLocked();
        return Readiness::Failed;
    }
    return Readiness::Connecting;
}

QString PulseConnection::errorTextLocked() const {
    if (!context) return attemptError.isEmpty() ? loopError : attemptError;
    return QString::fromUtf8(pa_strerror(pa_context_errno(context)));
}

int PulseConnection::listenLocked(std::function<void()> listener) {
    const int id = nextListener++;
    listeners.emplace(id, std::move(listener));
    return id;
}

void PulseConnection::unlistenLocked(int id) {
    listeners.erase(id);
}

bool PulseConnection::startAttemptLocked(QString* error) {
    if (context) {
        // Streams on the old context keep their own reference to it.
        pa_context_set_state_callback(context, nullptr, nullptr);
        pa_context_disconnect(context);
        pa_context_unref(context);
        context = nullptr;
    }
    // A new context reads the server address afresh, so a server that came back is found.
    pa_context* fresh = pa_context_new(api(), "Parlevo Text Reader");
    if (!fresh) {
        *error = attemptError = QCoreApplication::translate("Engine", "Out of memory");
        return false;
    }
    pa_context_set_state_callback(fresh, &PulseConnection::onStateChanged, this);
    if (pa_context_connect(fresh, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        *error = attemptError = QString::fromUtf8(pa_strerror(pa_context_errno(fresh)));
        pa_context_set_state_callback(fresh, nullptr, nullptr);
        pa_context_unref(fresh);
        return false;
    }
    context = fresh;
    return true;
}

void PulseConnection::onStateChanged(pa_context* /*context*/, void* self) {
    auto* connection = static_cast<PulseConnection*>(self);
    // A listener may stop listening (or another start) while being called.
    std::vector<int> ids;
    for (const auto& entry : connection->listeners) ids.push_back(entry.first);
    for (int id : ids) {
        const auto found = connection->listeners.find(id);
        if (found == connection->listeners.end()) continue;
        const std::function<void()> listener = found->second;
        listener();
    }
}
