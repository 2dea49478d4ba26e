/*
 * Runs posted jobs on one thread, which holds the mutex except while a job runs, so jobs may post
 * further jobs.
 */
#include "platform/SerialWorker.h"

#include <QtGlobal>
#include <exception>

SerialWorker::SerialWorker() : thread([this] { loop(); }) {}

SerialWorker::~SerialWorker() {
    {
        std::lock_guard lock(mutex);
        stopping = true;
    }
    wake.notify_one();
    thread.join();
}

void SerialWorker::post(std::function<void()> job) {
    {
        std::lock_guard lock(mutex);
        jobs.push_back(std::move(job));
    }
    wake.notify_one();
}

void SerialWorker::waitForDone() {
    std::unique_lock lock(mutex);
    // A job must not call this: running stays true until that job returns, so the wait would never
    // end.
    idle.wait(lock, [this] { return jobs.empty() && !running; });
}

void SerialWorker::loop() {
    std::unique_lock lock(mutex);
    for (;;) {
        wake.wait(lock, [this] { return !jobs.empty() || stopping; });
        if (jobs.empty()) return;  // stopping, and nothing left to run
        std::function<void()> job = std::move(jobs.front());
        jobs.pop_front();
        // Set before the lock is released: the queue may already be empty, and waitForDone would
        // otherwise return while this job still runs.
        running = true;
        lock.unlock();
        try {
            job();
        } catch (const std::exception& error) {
            qCritical("A background job failed: %s", error.what());
        } catch (...) {
            qCritical("A background job failed.");
        }
        job = nullptr;  // what it captured goes on this thread, before the next job
        lock.lock();
        running = false;
        if (jobs.empty()) idle.notify_all();
    }
}
