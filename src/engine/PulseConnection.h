#pragma once

#include <QString>
#include <chrono>
#include <condition_variable>
#include <mutex>

struct pa_context;
struct pa_threaded_mainloop;

/// The program's one connection to the sound server: a PulseAudio threaded main loop and a
/// context, connected lazily (or by warm-up) and again after the server went away.
class PulseConnection {
public:
    static PulseConnection& instance();

    /// Starts a connection attempt unless one is made or under way; does not wait.
    void connectInBackground();

    /// Locks the main loop and returns the ready context. If an attempt is under way it
    /// waits at most `patience` for it; if there is none it starts one. On failure the loop
    /// is left unlocked and null is returned with *error saying why.
    pa_context* lockReady(std::chrono::milliseconds patience, QString* error);
    void lock();
    void unlock();
    pa_threaded_mainloop* mainloop() const { return loop; }

    PulseConnection(const PulseConnection&) = delete;
    PulseConnection& operator=(const PulseConnection&) = delete;

private:
    PulseConnection();
    ~PulseConnection();

    /// With the loop locked: a fresh context and a connection attempt. False if it failed at once.
    bool startAttemptLocked(QString* error);
    static void onStateChanged(pa_context* context, void* self);

    pa_threaded_mainloop* loop = nullptr;
    pa_context* context = nullptr;
    QString loopError;

    // Signalled by the main loop's thread whenever the context's state changes.
    std::mutex stateMutex;
    std::condition_variable stateChanged;
    int stateGeneration = 0;
};
