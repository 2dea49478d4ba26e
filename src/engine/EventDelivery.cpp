#include "engine/EventDelivery.h"

EventDelivery::EventDelivery() : thread([this] { run(); }) {}

EventDelivery::~EventDelivery() {
    stop();
}

bool EventDelivery::post(std::function<void()> work) {
    {
        std::lock_guard lock(mutex);
        if (stopping) return false;
        queue.push_back(std::move(work));
    }
    wakeUp.notify_one();
    return true;
}

void EventDelivery::stop() {
    {
        std::lock_guard lock(mutex);
        stopping = true;
    }
    wakeUp.notify_one();
    if (thread.joinable() && !isDeliveryThread()) thread.join();
}

bool EventDelivery::isDeliveryThread() const {
    return std::this_thread::get_id() == thread.get_id();
}

void EventDelivery::run() {
    std::unique_lock lock(mutex);
    while (true) {
        wakeUp.wait(lock, [&] { return stopping || !queue.empty(); });
        if (queue.empty()) return;  // stopping, and everything delivered
        std::function<void()> work = std::move(queue.front());
        queue.pop_front();
        lock.unlock();
        // Work posted here is written not to throw; an error that escapes anyway (out of
        // memory) costs that one delivery, not the thread.
        try {
            work();
        } catch (...) {
        }
        work = nullptr;  // whatever it held is released outside the lock
        lock.lock();
    }
}
