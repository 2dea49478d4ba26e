/*
 * Runs each job on its own thread and tracks completion in a list guarded by one mutex. Starting a
 * job first joins the threads already finished. Waiting watches the finished flags, and
 * destruction joins whatever is left.
 */
#include "platform/BackgroundThreads.h"

#include <QtGlobal>
#include <algorithm>
#include <exception>

BackgroundThreads& BackgroundThreads::instance() {
    static BackgroundThreads threads;
    return threads;
}

void BackgroundThreads::start(std::function<void()> job) {
    std::lock_guard lock(mutex);
    for (auto it = threads.begin(); it != threads.end();) {
        if (it->finished) {
            it->thread.join();
            it = threads.erase(it);
        } else {
            ++it;
        }
    }
    Running& running = threads.emplace_back();
    try {
        running.thread = std::thread([this, &running, job = std::move(job)] {
            try {
                job();
            } catch (const std::exception& error) {
                qCritical("A background job failed: %s", error.what());
            } catch (...) {
                qCritical("A background job failed.");
            }
            // A quick job blocks here until start releases the mutex, so running.thread is
            // assigned before finished can be seen as true.
            std::lock_guard done(mutex);
            running.finished = true;
            allDone.notify_all();
        });
    } catch (...) {
        threads.pop_back();  // no thread: the caller hears why from the exception
        throw;
    }
}

bool BackgroundThreads::waitForDone(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex);
    return allDone.wait_for(lock, timeout, [this] {
        return std::all_of(threads.begin(), threads.end(),
                           [](const Running& running) { return running.finished; });
    });
}

BackgroundThreads::~BackgroundThreads() {
    // The mutex is not held here: a job still running must lock it to finish, so holding it would
    // deadlock the join.
    for (Running& running : threads) running.thread.join();
}
