#pragma once

#include <QStringList>
#include <QVariantList>
#include <cmath>
#include <mutex>
#include <vector>

#include "engine/EspeakVoice.h"
#include "engine/MemoryAudioSink.h"
#include "support/TestSpeechRuntime.h"
#include "speech/SpeechInterfaces.h"

/// Records the events a voice object fires, as "<dispId>:<arguments after the stream>".
class EventLog final : public IDispatchSink {
public:
    struct Event {
        int32_t dispId;
        QVariantList args;
    };

    void Invoke(int32_t dispId, const QVariantList& args) override {
        std::lock_guard lock(mutex);
        events.push_back({dispId, args});
    }

    std::vector<Event> take() {
        std::lock_guard lock(mutex);
        return std::exchange(events, {});
    }

private:
    std::mutex mutex;
    std::vector<Event> events;
};

/// A voice object speaking into sink, as the program's registry would make it.
inline Ref<ISpeechVoice> makeVoice(const std::shared_ptr<AudioSink>& sink) {
    return queryInterface<ISpeechVoice>(testSpeechRuntime().createVoice(sink));
}

inline double rms(const std::vector<int16_t>& samples) {
    double sum = 0;
    for (int16_t s : samples) sum += double(s) * s;
    return samples.empty() ? 0 : std::sqrt(sum / double(samples.size()));
}

/// Speaks text at a rate and volume (set before Speak) and returns what the sink recorded.
inline std::vector<int16_t> speakAll(const QString& text, int32_t rate = 0, int32_t volume = 100) {
    auto sink = std::make_shared<MemoryAudioSink>();
    Ref<ISpeechVoice> voice = makeVoice(sink);
    voice->set_Rate(rate);
    voice->set_Volume(volume);
    voice->Speak(text, SVSFDefault, nullptr);
    return sink->samples();
}
