#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

/// One thread that runs the jobs posted to it, one at a time, in the order posted: the owner
/// of whatever its jobs share (a model, a file). Made of std::thread and std::mutex, so the
/// hand-over of each job and the join at the end are plain to ThreadSanitizer.
class SerialWorker {
public:
    SerialWorker();
    /// Runs the jobs still queued, then ends the thread.
    ~SerialWorker();

    /// Queues job; it runs after every job posted before it. An exception leaving a job is
    /// logged and the next job runs.
    void post(std::function<void()> job);
    /// Returns once every job posted so far has run.
    void waitForDone();

    SerialWorker(const SerialWorker&) = delete;
    SerialWorker& operator=(const SerialWorker&) = delete;

private:
    void loop();

    std::mutex mutex;
    std::condition_variable wake;  // a job was posted, or the owner is going
    std::condition_variable idle;  // the queue ran dry
    std::deque<std::function<void()>> jobs;
    bool running = false;  // a job is running now
    bool stopping = false;
    std::thread thread;  // last: starts once the rest is made
};
