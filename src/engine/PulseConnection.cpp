#include "engine/PulseConnection.h"

#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/thread-mainloop.h>

namespace {

bool isFinal(pa_context_state_t state) {
    return state == PA_CONTEXT_FAILED || state == PA_CONTEXT_TERMINATED;
}

QString errorText(pa_context* context) {
    return QString::fromUtf8(pa_strerror(pa_context_errno(context)));
}

}  // namespace

PulseConnection& PulseConnection::instance() {
    static PulseConnection connection;
    return connection;
}

PulseConnection::PulseConnection() {
    loop = pa_threaded_mainloop_new();
    if (loop && pa_threaded_mainloop_start(loop) < 0) {
        pa_threaded_mainloop_free(loop);
        loop = nullptr;
    }
    if (!loop) loopError = QStringLiteral("The sound system could not be started");
}

PulseConnection::~PulseConnection() {
    if (!loop) return;
    pa_threaded_mainloop_lock(loop);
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
    if (!context || isFinal(pa_context_get_state(context))) {
        QString ignored;
        startAttemptLocked(&ignored);
    }
    unlock();
}

pa_context* PulseConnection::lockReady(std::chrono::milliseconds patience, QString* error) {
    if (!loop) {
        *error = loopError;
        return nullptr;
    }
    const auto deadline = std::chrono::steady_clock::now() + patience;
    bool attempted = false;
    lock();
    while (true) {
        if (!context || (isFinal(pa_context_get_state(context)) && !attempted)) {
            attempted = true;
            if (!startAttemptLocked(error)) break;
        }
        const pa_context_state_t state = pa_context_get_state(context);
        if (state == PA_CONTEXT_READY) return context;
        if (isFinal(state)) {
            *error = errorText(context);
            break;
        }
        // An attempt is under way: wait for the main loop's thread to report on it, unlocked
        // so that it can.
        int generation;
        {
            std::lock_guard stateLock(stateMutex);
            generation = stateGeneration;
        }
        unlock();
        bool changed;
        {
            std::unique_lock stateLock(stateMutex);
            changed = stateChanged.wait_until(stateLock, deadline,
                                              [&] { return stateGeneration != generation; });
        }
        lock();
        if (!changed && !isFinal(pa_context_get_state(context)) &&
            pa_context_get_state(context) != PA_CONTEXT_READY) {
            *error = QStringLiteral("The sound server does not answer");
            break;
        }
    }
    unlock();
    *error = QStringLiteral("Cannot connect to the sound server: %1").arg(*error);
    return nullptr;
}

void PulseConnection::lock() {
    pa_threaded_mainloop_lock(loop);
}

void PulseConnection::unlock() {
    pa_threaded_mainloop_unlock(loop);
}

bool PulseConnection::startAttemptLocked(QString* error) {
    if (context) {
        pa_context_set_state_callback(context, nullptr, nullptr);
        pa_context_disconnect(context);
        pa_context_unref(context);
    }
    // A new context reads the server address afresh, so a server that came back is found.
    context = pa_context_new(pa_threaded_mainloop_get_api(loop), "Parlevo Text Reader");
    if (!context) {
        *error = QStringLiteral("Out of memory");
        return false;
    }
    pa_context_set_state_callback(context, &PulseConnection::onStateChanged, this);
    if (pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        *error = errorText(context);
        return false;
    }
    return true;
}

void PulseConnection::onStateChanged(pa_context* /*context*/, void* self) {
    auto* connection = static_cast<PulseConnection*>(self);
    {
        std::lock_guard stateLock(connection->stateMutex);
        ++connection->stateGeneration;
    }
    connection->stateChanged.notify_all();
}
