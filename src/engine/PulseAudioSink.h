#pragma once

#include <memory>

#include "engine/AudioSink.h"

class PulseConnection;

/// Plays through the desktop's sound server: one PulseAudio stream per utterance on the
/// runtime's connection, with a small target latency, corked for pause and flushed (not
/// drained) when the utterance is dropped. Opening never waits: the stream is made when the
/// connection is ready. The server's thread pulls the audio itself and never waits for ours.
/// It tells the utterance what the listener has heard from the stream's own clock, and ends
/// it with a reason when the server goes away or stops taking audio for a few seconds.
class PulseAudioSink final : public AudioSink {
public:
    explicit PulseAudioSink(std::shared_ptr<PulseConnection> connection);

    std::unique_ptr<AudioOutput> open(int sampleRate, AudioSource& source) override;

private:
    const std::shared_ptr<PulseConnection> connection;
};
