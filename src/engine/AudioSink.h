#pragma once

#include <QString>
#include <cstddef>
#include <cstdint>
#include <memory>

// Where a voice's audio goes. One AudioOutput plays one utterance: it pulls processed samples
// (16-bit mono) from the utterance as fast as it plays them, and tells it how far the listener
// has heard, so that events go out when their audio is audible.

/// The utterance side of an output. Called on the output's own thread (for the sound server,
/// its main loop with the loop's lock held): implementations never block there and never call
/// back into the output, except wake().
class AudioSource {
public:
    virtual ~AudioSource() = default;
    /// Copies up to maxSamples ready samples into out; 0 when none may or can be played yet.
    virtual size_t pull(int16_t* out, size_t maxSamples) = 0;
    /// True once every sample has been pulled and no more will come.
    virtual bool exhausted() const = 0;
    /// The listener has now heard this many of the samples pulled so far.
    virtual void heard(uint64_t samples) = 0;
    /// True while the utterance wants its output paused.
    virtual bool wantsPaused() const = 0;
    /// Everything pulled has been played.
    virtual void outputFinished() = 0;
    /// The output broke (the sound server went away or stopped answering); reason says why.
    virtual void outputFailed(const QString& reason) = 0;
};

/// Plays one utterance. Destroying it ends the sound at once (buffered audio is dropped) and,
/// once the destructor returns, the output calls its source no more. Its methods may be called
/// from any thread but the output's own.
class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    /// Pauses or resumes the sound as the source's wantsPaused() says now.
    virtual void followPause() = 0;
    /// The source has new samples or may play now: pull them if the output is waiting.
    /// Lock-free, so it may be called from anywhere, the source's own callbacks included.
    virtual void wake() = 0;
};

/// Opens outputs; one sink serves every voice object that uses it.
class AudioSink {
public:
    virtual ~AudioSink() = default;
    /// An output for one utterance. Never waits: a sound server that cannot be reached, or
    /// stops answering, is reported later through source.outputFailed(). source must outlive
    /// the output.
    virtual std::unique_ptr<AudioOutput> open(int sampleRate, AudioSource& source) = 0;
    /// False for a sink that takes audio as fast as it comes, with nobody listening as it plays
    /// (a file being written): the engine then makes its audio only while no utterance that is
    /// heard as it plays wants any, and lets it run further ahead.
    virtual bool playsInRealTime() const { return true; }
};
