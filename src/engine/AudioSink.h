#pragma once

#include <QString>
#include <cstddef>
#include <cstdint>
#include <memory>

// Where a voice's audio goes. One AudioOutput plays one utterance: it pulls processed
// samples (16-bit mono) from the utterance as fast as it plays them.

/// The utterance side of an output; called on the output's own thread.
class AudioSource {
public:
    virtual ~AudioSource() = default;
    /// Copies up to maxSamples ready samples into out; 0 when none is ready yet.
    virtual size_t pull(int16_t* out, size_t maxSamples) = 0;
    /// True once every sample has been pulled and no more will come.
    virtual bool exhausted() const = 0;
    /// Everything pulled has been played.
    virtual void outputFinished() = 0;
    /// The output broke (e.g. the sound server went away); reason is the output's own text.
    virtual void outputFailed(const QString& reason) = 0;
};

/// Plays one utterance. Destroying it ends the sound at once: buffered audio is dropped.
/// Its methods may be called from any thread but the output's own.
class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    /// Stops the sound at once (true) or continues exactly where it stopped (false).
    virtual void setPaused(bool paused) = 0;
    /// The source has new samples (or was released): pull them if the output is waiting.
    virtual void wake() = 0;
};

/// Opens outputs; one sink serves every voice object that uses it.
class AudioSink {
public:
    virtual ~AudioSink() = default;
    /// An output for one utterance, or null with *error set to a sentence saying why.
    virtual std::unique_ptr<AudioOutput> open(int sampleRate, std::shared_ptr<AudioSource> source,
                                              QString* error) = 0;
};
