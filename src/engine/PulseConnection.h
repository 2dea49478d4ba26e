#pragma once

#include <QString>
#include <chrono>
#include <functional>
#include <map>

struct pa_context;
struct pa_mainloop_api;
struct pa_threaded_mainloop;
struct pa_time_event;

/// The runtime's one connection to the sound server: a PulseAudio threaded main loop and a
/// context, connected in the background and again, when asked, after the server went away.
/// Nothing here waits for the server.
///
/// The connection's life is one state machine (State below). An attempt is only ever started
/// by the loop's own timer, never by whoever asks for it nor from inside a state callback, so
/// a server that refuses at once cannot make attempts call each other; at most one attempt is
/// in flight; a failed context is released at once; and after a failure the next attempt waits
/// a back-off that grows while failures follow each other.
///
/// Locking: lock() is the main loop's lock. Callbacks run on the loop's own thread with it
/// held, and that thread must never call lock(). Other code may take it, briefly, but never
/// while holding a lock that a callback takes.
class PulseConnection {
public:
    /// How long the attempt after a failure waits: first, doubling with each further failure
    /// in a row, up to longest.
    struct Backoff {
        std::chrono::milliseconds first{50};
        std::chrono::milliseconds longest{1000};
    };

    PulseConnection();
    explicit PulseConnection(Backoff backoff);
    ~PulseConnection();

    /// Asks for a connection unless one is made or under way.
    void connectInBackground();

    void lock();
    void unlock();
    pa_mainloop_api* api() const;

    enum class Readiness { Ready, Connecting, Failed };
    /// With the loop locked: where the connection stands, asking for an attempt when there is
    /// none and the last one failed (the attempt then waits out the back-off: Connecting).
    /// On Failed (no sound system at all), *error says why.
    Readiness ensureConnectingLocked(QString* error);
    /// With the loop locked: where the connection stands, changing nothing. On Failed, *error
    /// says why the last attempt failed. This is what a listener asks.
    Readiness readinessLocked(QString* error) const;
    /// With the loop locked: the context (ready when the readiness says so).
    pa_context* contextLocked() const { return context; }

    /// With the loop locked: calls listener on the loop's thread whenever the connection
    /// becomes ready or fails, until unlistenLocked(id).
    int listenLocked(std::function<void()> listener);
    void unlistenLocked(int id);

    PulseConnection(const PulseConnection&) = delete;
    PulseConnection& operator=(const PulseConnection&) = delete;

private:
    enum class State {
        Unavailable,  // no main loop: nothing can ever connect
        Idle,         // nothing asked for yet
        Waiting,      // an attempt is due when the timer fires
        Connecting,   // one context is connecting
        Ready,
        Failed,  // the last attempt (or the ready context) failed; failure says why
    };
    using Clock = std::chrono::steady_clock;

    // The events that move the state, each with the loop locked.
    void requestAttemptLocked();
    void attemptDue();
    void contextChanged();

    void scheduleTimerLocked(Clock::time_point when);
    void releaseContextLocked();
    void setFailedLocked(const QString& reason);
    void notifyListeners();
    // noexcept: nothing may unwind into libpulse's C code; running out of memory there ends
    // the program rather than leaving the sound library half-way through a call.
    static void onTimer(pa_mainloop_api* api, pa_time_event* event, const struct timeval* when,
                        void* self) noexcept;
    static void onContextState(pa_context* context, void* self) noexcept;

    const Backoff backoff;
    pa_threaded_mainloop* loop = nullptr;
    // Below: guarded by the loop's lock.
    State state = State::Idle;
    pa_context* context = nullptr;  // only while Connecting or Ready
    pa_time_event* timer = nullptr;
    QString failure;              // why the connection is Unavailable or Failed
    int failuresInARow = 0;       // sets the back-off; a ready connection resets it
    Clock::time_point retryAt{};  // the earliest start of the next attempt
    std::map<int, std::function<void()>> listeners;
    int nextListener = 1;
};
