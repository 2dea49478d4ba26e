#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/AudioSink.h"

/// Records every sample its outputs play, in order, for tests and measurements. Outputs
/// pull either as fast as audio comes or in real time (10 ms at a time), so that pause,
/// resume and release can be observed in the flow of samples. A sample counts as heard as
/// soon as it is recorded.
class MemoryAudioSink final : public AudioSink {
public:
    enum class Pacing { AsFastAsPossible, RealTime };

    explicit MemoryAudioSink(Pacing pacing = Pacing::AsFastAsPossible);

    std::unique_ptr<AudioOutput> open(int sampleRate, AudioSource& source) override;

    std::vector<int16_t> samples() const;
    size_t sampleCount() const;
    int sampleRate() const;
    void clear();
    /// Waits up to timeoutMs until at least count samples were recorded.
    bool waitForSamples(size_t count, int timeoutMs) const;

    struct Recording {
        mutable std::mutex mutex;
        mutable std::condition_variable grew;
        std::vector<int16_t> samples;
        int sampleRate = 0;
    };

private:
    const Pacing pacing;
    const std::shared_ptr<Recording> recording = std::make_shared<Recording>();
};
