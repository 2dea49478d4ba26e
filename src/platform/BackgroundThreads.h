#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <list>
#include <mutex>
#include <thread>

/// Jobs that each run at once on a thread of their own, for work the window hands off and
/// never waits for (a document read, a file imported): a slow one never holds up the next.
/// Plain std::threads, so every hand-over is visible to ThreadSanitizer. Threads that are done
/// are joined as new ones start, the rest when the program ends; a job must return soon once
/// whatever it works for is gone.
class BackgroundThreads {
public:
    static BackgroundThreads& instance();

    /// Runs job on a new thread. Throws std::system_error when no thread can be started. An
    /// exception leaving job is logged.
    void start(std::function<void()> job);
    /// Waits up to timeout for every job to end; false if one did not (tests).
    bool waitForDone(std::chrono::milliseconds timeout);

    ~BackgroundThreads();

private:
    BackgroundThreads() = default;

    struct Running {
        std::thread thread;
        bool finished = false;  // guarded by mutex
    };
    std::mutex mutex;
    std::condition_variable allDone;
    std::list<Running> threads;  // a list, so each thread's entry stays where it is
};
