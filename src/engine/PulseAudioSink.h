#pragma once

#include "engine/AudioSink.h"

/// Plays through the desktop's sound server: one PulseAudio stream per utterance on the
/// shared connection, with a small target latency, corked for pause and flushed (not
/// drained) when the utterance is dropped. The server's thread pulls the audio itself and
/// never waits for ours; ours only ever lock its main loop briefly.
class PulseAudioSink final : public AudioSink {
public:
    /// The sink every real voice object uses.
    static std::shared_ptr<PulseAudioSink> shared();

    std::unique_ptr<AudioOutput> open(int sampleRate, std::shared_ptr<AudioSource> source,
                                      QString* error) override;
};
