#include "engine/PulseConnection.h"

#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/thread-mainloop.h>
#include <pulse/timeval.h>

#include <QCoreApplication>  // translate() is thread-safe, so engine threads may call it
#include <algorithm>
#include <vector>

PulseConnection::PulseConnection() : PulseConnection(Backoff{}) {}

PulseConnection::PulseConnection(Backoff retryBackoff) : backoff(retryBackoff) {
    loop = pa_threaded_mainloop_new();
    if (loop && pa_threaded_mainloop_start(loop) < 0) {
        pa_threaded_mainloop_free(loop);
        loop = nullptr;
    }
    if (loop) {
        lock();
        pa_mainloop_api* loopApi = api();
        timer = loopApi->time_new(loopApi, nullptr, &PulseConnection::onTimer, this);
        unlock();
    }
    if (!loop || !timer) {
        state = State::Unavailable;
        failure = QCoreApplication::translate("Engine", "The sound system could not be started");
    }
}

PulseConnection::~PulseConnection() {
    if (!loop) return;
    lock();
    listeners.clear();
    releaseContextLocked();
    if (timer) api()->time_free(timer);
    unlock();
    pa_threaded_mainloop_stop(loop);
    pa_threaded_mainloop_free(loop);
}

void PulseConnection::connectInBackground() {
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
    requestAttemptLocked();
    return readinessLocked(error);
}

PulseConnection::Readiness PulseConnection::readinessLocked(QString* error) const {
    switch (state) {
        case State::Ready:
            return Readiness::Ready;
        case State::Idle:
        case State::Waiting:
        case State::Connecting:
            return Readiness::Connecting;
        case State::Unavailable:
        case State::Failed:
            break;
    }
    *error = failure;
    return Readiness::Failed;
}

int PulseConnection::listenLocked(std::function<void()> listener) {
    const int id = nextListener++;
    listeners.emplace(id, std::move(listener));
    return id;
}

void PulseConnection::unlistenLocked(int id) {
    listeners.erase(id);
}

// --- Transitions -------------------------------------------------------------------------

void PulseConnection::requestAttemptLocked() {
    // Idle or Failed → Waiting. The attempt itself starts on the loop's timer, after the
    // back-off when the last attempt failed.
    if (state != State::Idle && state != State::Failed) return;
    state = State::Waiting;
    scheduleTimerLocked(std::max(retryAt, Clock::now()));
}

void PulseConnection::attemptDue() {
    // Waiting → Connecting, or Failed when not even a context can be made.
    if (state != State::Waiting) return;
    // A new context reads the server address afresh, so a server that came back is found.
    context = pa_context_new(api(), "Parlevo Text Reader");
    if (!context) {
        setFailedLocked(QCoreApplication::translate("Engine", "Out of memory"));
        notifyListeners();
        return;
    }
    state = State::Connecting;
    pa_context_set_state_callback(context, &PulseConnection::onContextState, this);
    // A server that refuses at once is reported from inside this call, through the state
    // callback, which then finds the state already Connecting.
    if (pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0 &&
        state == State::Connecting) {
        setFailedLocked(QString::fromUtf8(pa_strerror(pa_context_errno(context))));
        notifyListeners();
    }
}

void PulseConnection::contextChanged() {
    // Connecting → Ready or Failed; Ready → Failed when the server goes away.
    switch (pa_context_get_state(context)) {
        case PA_CONTEXT_READY:
            if (state != State::Connecting) return;
            state = State::Ready;
            failuresInARow = 0;
            failure.clear();
            notifyListeners();
            return;
        case PA_CONTEXT_FAILED:
        case PA_CONTEXT_TERMINATED:
            setFailedLocked(QString::fromUtf8(pa_strerror(pa_context_errno(context))));
            notifyListeners();
            return;
        default:
            return;  // still on the way
    }
}

void PulseConnection::setFailedLocked(const QString& reason) {
    // Every failed context is let go at once, with the shared memory it holds.
    releaseContextLocked();
    state = State::Failed;
    failure = reason;
    ++failuresInARow;
    const int doublings = std::min(failuresInARow - 1, 16);
    retryAt = Clock::now() + std::min(backoff.first * (1 << doublings), backoff.longest);
}

// -----------------------------------------------------------------------------------------

void PulseConnection::releaseContextLocked() {
    if (!context) return;
    // Streams on the context keep their own reference to it. libpulse holds one more while it
    // calls the state callback, so this may run from inside that callback.
    pa_context_set_state_callback(context, nullptr, nullptr);
    pa_context_disconnect(context);
    pa_context_unref(context);
    context = nullptr;
}

void PulseConnection::scheduleTimerLocked(Clock::time_point when) {
    const auto delay =
        std::chrono::duration_cast<std::chrono::microseconds>(when - Clock::now()).count();
    struct timeval at;
    pa_timeval_add(pa_gettimeofday(&at), pa_usec_t(std::max<decltype(delay)>(delay, 0)));
    api()->time_restart(timer, &at);
}

void PulseConnection::notifyListeners() {
    // A listener may stop listening (or another start) while being called.
    std::vector<int> ids;
    for (const auto& entry : listeners) ids.push_back(entry.first);
    for (int id : ids) {
        const auto found = listeners.find(id);
        if (found == listeners.end()) continue;
        const std::function<void()> listener = found->second;
        listener();
    }
}

void PulseConnection::onTimer(pa_mainloop_api* api, pa_time_event* event,
                              const struct timeval* /*when*/, void* self) noexcept {
    api->time_restart(event, nullptr);  // fires once per request
    static_cast<PulseConnection*>(self)->attemptDue();
}

void PulseConnection::onContextState(pa_context* /*context*/, void* self) noexcept {
    static_cast<PulseConnection*>(self)->contextChanged();
}
