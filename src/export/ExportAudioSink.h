#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>

#include "engine/AudioSink.h"

/// An export's hold on one utterance's audio. The export's own thread pulls through it as fast
/// as it can write; the utterance closes it when it ends (from its own threads), and from then
/// on the tap reads as exhausted and never calls the utterance again.
class AudioTap {
public:
    AudioTap(AudioSource& pullFrom, int sampleRate) : source(&pullFrom), rate(sampleRate) {}

    int sampleRate() const { return rate; }
    /// Up to maxSamples processed samples; 0 when none are ready yet or the tap is closed.
    size_t pull(int16_t* out, size_t maxSamples);
    /// True once every sample has been pulled, or the tap is closed.
    bool exhausted() const;
    /// Everything pulled so far is in the file: the utterance's events up to it may go out.
    void heard(uint64_t samples);
    /// Everything was pulled and written: the utterance may end.
    void finished();
    /// The utterance lets go; returns once no call into it is running.
    void close();

private:
    mutable std::mutex mutex;  // held around every call into the source, so close() can wait
    AudioSource* source;       // null once closed
    const int rate;
};

/// The sink an export speaks into. Its outputs have no thread of their own: opening one hands
/// its tap to the listener, and the utterance's wake-ups go to the listener too, whose thread
/// then pulls. So one thread owns the file, and it writes as fast as it can.
class ExportAudioSink final : public AudioSink {
public:
    /// Told of audio; called on the engine's and the utterance's threads, so it must only
    /// note what happened and never wait.
    class Listener {
    public:
        virtual ~Listener() = default;
        virtual void outputOpened(std::shared_ptr<AudioTap> tap) = 0;
        virtual void audioReady() = 0;
    };

    explicit ExportAudioSink(std::shared_ptr<Listener> listener);

    std::unique_ptr<AudioOutput> open(int sampleRate, AudioSource& source) override;
    /// Nobody hears a file as it is written: the voices that are heard come first.
    bool playsInRealTime() const override { return false; }

private:
    const std::shared_ptr<Listener> listener;
};
