#pragma once

#include <QVariantList>
#include <cstdint>
#include <map>
#include <mutex>

#include "speech/SpeechInterfaces.h"

/// The voice's connection point for its event interface. Events are fired on the voice's
/// own threads; each subscribed sink is called outside the lock, so a sink may unsubscribe.
class VoiceEvents final : public IConnectionPoint {
public:
    uint32_t Advise(const Ref<IDispatchSink>& sink) override;
    void Unadvise(uint32_t cookie) override;

    void fire(int32_t dispId, const QVariantList& args);
    /// Drops every subscription; later events go nowhere.
    void clear();

private:
    std::mutex mutex;
    std::map<uint32_t, Ref<IDispatchSink>> sinks;
    uint32_t nextCookie = 1;
};
