#pragma once

#include <QVariantList>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <thread>

#include "speech/SpeechInterfaces.h"

/// The voice's connection point for its event interface. Events are fired on the runtime's
/// delivery thread only; each sink is called outside the lock, so a sink may unsubscribe from
/// inside its own Invoke. Unadvise returns only once no call to that sink is running (unless
/// it is called from inside that call), so a sink may be destroyed right after it.
class VoiceEvents final : public IConnectionPoint {
public:
    uint32_t Advise(const Ref<IDispatchSink>& sink) override;
    void Unadvise(uint32_t cookie) override;

    void fire(int32_t dispId, const QVariantList& args);
    /// Drops every subscription; later events go nowhere.
    void clear();

private:
    std::mutex mutex;
    std::condition_variable invocationEnded;
    std::map<uint32_t, Ref<IDispatchSink>> sinks;
    uint32_t nextCookie = 1;
    uint32_t invoking = 0;  // the cookie whose sink is being called, 0 for none
    std::thread::id invokingThread;
};
