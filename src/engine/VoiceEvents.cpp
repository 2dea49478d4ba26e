#include "engine/VoiceEvents.h"

#include <vector>

#include "platform/ErrorBoundary.h"

uint32_t VoiceEvents::Advise(const Ref<IDispatchSink>& sink) {
    std::lock_guard lock(mutex);
    const uint32_t cookie = nextCookie++;
    if (sink) sinks.emplace(cookie, sink);
    return cookie;
}

void VoiceEvents::Unadvise(uint32_t cookie) {
    std::unique_lock lock(mutex);
    sinks.erase(cookie);
    if (invokingThread == std::this_thread::get_id()) return;  // from inside the sink's call
    invocationEnded.wait(lock, [&] { return invoking != cookie; });
}

void VoiceEvents::fire(int32_t dispId, const QVariantList& args) {
    std::vector<uint32_t> cookies;
    {
        std::lock_guard lock(mutex);
        for (const auto& entry : sinks) cookies.push_back(entry.first);
    }
    for (uint32_t cookie : cookies) {
        Ref<IDispatchSink> sink;
        {
            // Looked up again: a sink unsubscribed by an earlier one in this round is not called.
            std::lock_guard lock(mutex);
            const auto found = sinks.find(cookie);
            if (found == sinks.end()) continue;
            sink = found->second;
            invoking = cookie;
            invokingThread = std::this_thread::get_id();
        }
        try {
            sink->Invoke(dispId, args);
        } catch (...) {
            // The other sinks still hear the event; the failure is shown like any other.
            reportCurrentExceptionToApplication();
        }
        sink.reset();  // released before Unadvise may return
        {
            std::lock_guard lock(mutex);
            invoking = 0;
            invokingThread = {};
        }
        invocationEnded.notify_all();
    }
}

void VoiceEvents::clear() {
    std::unique_lock lock(mutex);
    sinks.clear();
    if (invokingThread == std::this_thread::get_id()) return;
    invocationEnded.wait(lock, [&] { return invoking == 0; });
}
