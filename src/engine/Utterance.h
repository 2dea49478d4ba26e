#pragma once

#include <QString>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/AudioSink.h"

class VoiceEvents;
struct sonicStreamStruct;

/// Rate and volume of a voice object, read live by every utterance it speaks.
struct VoiceSettings {
    std::atomic<int32_t> rate{0};      // -10 … 10
    std::atomic<int32_t> volume{100};  // 0 … 100
};

/// One Speak request on its way from text to sound.
///
/// The engine thread appends synthesised samples and events; the output pulls them, turned
/// to the current speed (sonic) and gain, and fires each event when the audio reaches it.
/// Synthesis runs at most about half a second ahead of playback, so memory stays bounded.
///
/// Output begins only when both gates are open: release() (the caller's event loop came
/// round after Speak) and allowOutput() (the voice's previous utterance has finished).
class Utterance final : public AudioSource {
public:
    Utterance(QString text, int32_t streamNumber, int sampleRate,
              std::shared_ptr<const VoiceSettings> settings, std::shared_ptr<VoiceEvents> events);
    ~Utterance() override;

    const QString& text() const { return fullText; }
    int32_t streamNumber() const { return number; }
    int sampleRate() const { return rate; }

    // Engine thread.
    bool isCancelled() const { return cancelled.load(); }
    /// Samples synthesised so far, silence included: the base of the next chunk's positions.
    int64_t synthesisedSamples() const;
    /// Queues an event at a synthesis position (in samples, see synthesisedSamples()).
    void addEvent(int64_t synthesisPosition, int32_t dispId, int32_t characterPosition,
                  int32_t length);
    /// Appends samples, dropping the silence before the first sound. Waits while synthesis is
    /// far enough ahead of playback; returns false once the utterance is cancelled.
    bool append(const int16_t* samples, size_t count);
    /// No more samples will come; error is empty unless synthesis failed.
    void finishSynthesis(const QString& error = {});

    // The voice object.
    void release();
    void allowOutput();
    /// The output to wake when samples arrive; cleared (nullptr) before it is destroyed.
    void attachOutput(AudioOutput* output);
    /// Runs once when the utterance is done (played, failed or cancelled), on any thread.
    void setOnDone(std::function<void()> onDone);
    /// Ends the utterance at once, without an end-of-stream event.
    void cancel();
    bool isDone() const;
    /// Waits up to timeoutMs (negative: without limit) until done.
    bool waitDone(int timeoutMs) const;
    QString error() const;

    // AudioSource, on the output's thread.
    size_t pull(int16_t* out, size_t maxSamples) override;
    bool exhausted() const override;
    void outputFinished() override;
    void outputFailed(const QString& reason) override;

private:
    struct PendingEvent {
        int64_t position;  // synthesis position while queued; output position once due
        int32_t dispId;
        int32_t characterPosition;
        int32_t length;
    };

    bool outputOpenLocked() const { return released && allowed; }
    bool exhaustedLocked() const;
    size_t bufferedLocked() const { return raw.size() - readPos; }
    void feedSonicLocked();
    void takeDueEventsLocked(std::vector<PendingEvent>* due);
    void wakeOutput();
    void finish(const QString& error, bool fireEnd);
    void fireEvents(const std::vector<PendingEvent>& due);

    const QString fullText;
    const int32_t number;
    const int rate;
    const size_t maxAhead;
    const std::shared_ptr<const VoiceSettings> settings;
    const std::shared_ptr<VoiceEvents> events;

    std::atomic<bool> cancelled{false};

    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    std::vector<int16_t> raw;  // synthesised, not yet handed to sonic
    size_t readPos = 0;
    int64_t synthesised = 0;  // every sample the engine gave, silence included
    int64_t trimmed = 0;      // leading silence dropped
    bool heardSound = false;
    bool synthesisDone = false;
    bool sonicFlushed = false;
    sonicStreamStruct* sonic = nullptr;
    float sonicSpeed = 1.0f;
    int64_t fedToSonic = 0;
    double playedPosition = 0;  // input samples the output has played, estimated through sonic
    std::deque<PendingEvent> pending;
    bool released = false;
    bool allowed = false;
    bool startFired = false;
    bool ending = false;  // finish() has begun: no more output
    bool done = false;
    QString failure;
    std::function<void()> onDone;

    std::mutex outputMutex;  // guards only the pointer and wake(), never waits on an output
    AudioOutput* output = nullptr;
};
