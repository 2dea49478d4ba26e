#include "engine/EventDelivery.h"

#include "platform/ErrorBoundary.h"

EventDelivery::EventDelivery() : thread([queue = queue] { run(queue); }) {}

EventDelivery::~EventDelivery() {
    stop();
}

bool EventDelivery::post(std::function<void()> work) {
    {
        std::lock_guard lock(queue->mutex);
        if (queue->stopping) return false;
        queue->work.push_back(std::move(work));
    }
    queue->wakeUp.notify_one();
    return true;
}

void EventDelivery::stop() {
    {
        std::lock_guard lock(queue->mutex);
        queue->stopping = true;
    }
    queue->wakeUp.notify_one();
    if (!thread.joinable()) return;
    // A thread cannot join itself: it ends once the delivery under way returns, holding the
    // queue by its own reference.
    if (isDeliveryThread())
        thread.detach();
    else
        thread.join();
}

bool EventDelivery::isDeliveryThread() const {
    return std::this_thread::get_id() == threadId;
}

void EventDelivery::run(const std::shared_ptr<Queue>& queue) {
    std::unique_lock lock(queue->mutex);
    while (true) {
        queue->wakeUp.wait(lock, [&] { return queue->stopping || !queue->work.empty(); });
        if (queue->work.empty()) return;  // stopping, and everything delivered
        std::function<void()> work = std::move(queue->work.front());
        queue->work.pop_front();
        lock.unlock();
        // Work posted here is written not to throw; an error that escapes anyway (out of
        // memory) costs that one delivery, not the thread, and is shown like any other.
        try {
            work();
        } catch (...) {
            reportCurrentExceptionToApplication();
        }
        work = nullptr;  // whatever it held is released outside the lock
        lock.lock();
    }
}
