#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

/// The one thread that calls voice event sinks and finishes utterances. Everything that may
/// run code outside the engine (a sink's Invoke, a voice moving on to its next utterance) is
/// posted here in order, so it never runs inside the sound library's callbacks, the engine
/// thread, or a caller's lock.
class EventDelivery {
public:
    EventDelivery();
    ~EventDelivery();

    /// Queues work; runs it after everything posted before. False (and dropped) after stop().
    bool post(std::function<void()> work);
    /// Runs what is queued, then ends the thread. Called once, by the runtime's shutdown or
    /// the destructor; called on the delivery thread itself (its last owner let go inside a
    /// delivery), the thread finishes the queue on its own afterwards.
    void stop();
    /// True on the delivery thread itself.
    bool isDeliveryThread() const;

    EventDelivery(const EventDelivery&) = delete;
    EventDelivery& operator=(const EventDelivery&) = delete;

private:
    /// What the thread works on, shared with it so that it outlives this object when the
    /// thread is let go rather than joined.
    struct Queue {
        std::mutex mutex;
        std::condition_variable wakeUp;
        std::deque<std::function<void()>> work;
        bool stopping = false;
    };
    static void run(const std::shared_ptr<Queue>& queue);

    const std::shared_ptr<Queue> queue = std::make_shared<Queue>();
    std::thread thread;  // last: starts once everything above is ready
    const std::thread::id threadId = thread.get_id();
};
