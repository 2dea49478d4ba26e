#pragma once

#include <QString>
#include <functional>
#include <map>

struct pa_context;
struct pa_mainloop_api;
struct pa_threaded_mainloop;

/// The runtime's one connection to the sound server: a PulseAudio threaded main loop and a
/// context, connected in the background and again after the server went away. Nothing here
/// waits for the server.
///
/// Locking: lock() is the main loop's lock. Callbacks run on the loop's own thread with it
/// held, and that thread must never call lock(). Other code may take it, briefly, but never
/// while holding a lock that a callback takes.
class PulseConnection {
public:
    PulseConnection();
    ~PulseConnection();

    /// Starts a connection attempt unless one is made or under way.
    void connectInBackground();

    void lock();
    void unlock();
    pa_mainloop_api* api() const;

    enum class Readiness { Ready, Connecting, Failed };
    /// With the loop locked: where the connection stands, starting an attempt when there is none
    /// or the last one failed. On Failed, *error says why.
    Readiness ensureConnectingLocked(QString* error);
    /// With the loop locked: the context (ready when ensureConnectingLocked said so).
    pa_context* contextLocked() const { return context; }
    /// With the loop locked: the reason the context failed.
    QString errorTextLocked() const;

    /// With the loop locked: calls listener on the loop's thread whenever the context's state
    /// changes, until unlistenLocked(id).
    int listenLocked(std::function<void()> listener);
    void unlistenLocked(int id);

    PulseConnection(const PulseConnection&) = delete;
    PulseConnection& operator=(const PulseConnection&) = delete;

private:
    /// With the loop locked: a fresh context and a connection attempt. False if it failed at once.
    bool startAttemptLocked(QString* error);
    static void onStateChanged(pa_context* context, void* self);

    pa_threaded_mainloop* loop = nullptr;
    pa_context* context = nullptr;
    QString loopError;
    QString attemptError;  // why the last attempt could not even start
    std::map<int, std::function<void()>> listeners;
    int nextListener = 1;
};
