#include "engine/VoiceEvents.h"

#include <vector>

uint32_t VoiceEvents::Advise(const Ref<IDispatchSink>& sink) {
    std::lock_guard lock(mutex);
    const uint32_t cookie = nextCookie++;
    if (sink) sinks.emplace(cookie, sink);
    return cookie;
}

void VoiceEvents::Unadvise(uint32_t cookie) {
    std::lock_guard lock(mutex);
    sinks.erase(cookie);
}

void VoiceEvents::fire(int32_t dispId, const QVariantList& args) {
    std::vector<Ref<IDispatchSink>> targets;
    {
        std::lock_guard lock(mutex);
        for (const auto& [cookie, sink] : sinks) targets.push_back(sink);
    }
    for (const auto& sink : targets) sink->Invoke(dispId, args);
}

void VoiceEvents::clear() {
    std::lock_guard lock(mutex);
    sinks.clear();
}
