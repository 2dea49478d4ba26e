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

class EventDelivery;
class VoiceEvents;
struct sonicStreamStruct;

/// Which voice speaks an utterance: taken once, when the caller releases it.
struct VoiceChoice {
    QString id;           // "<voice>[+<variant>]" in espeak-ng's names; empty for its default
    QString description;  // for messages
    bool detectLanguage = false;
};

/// Rate, volume and pitch of a voice object, read live by every utterance it speaks, and its voice.
struct VoiceSettings {
    std::atomic<int32_t> rate{0};      // -10 … 10
    std::atomic<int32_t> volume{100};  // 0 … 100
    std::atomic<int32_t> pitch{50};    // 0 … 100

    VoiceChoice voice() const {
        std::lock_guard lock(voiceMutex);
        return chosen;
    }
    /// Changes the choice in one step: change(VoiceChoice&) runs under the lock.
    template <class Change>
    void changeVoice(Change change) {
        std::lock_guard lock(voiceMutex);
        change(chosen);
    }

private:
    mutable std::mutex voiceMutex;
    VoiceChoice chosen;
};

/// Where an utterance is in its life. Every change happens in Utterance's transition
/// functions; everything else asks the state.
enum class UtteranceState {
    Queued,            // spoken; neither the caller's loop nor its turn has come
    WaitingForCaller,  // its turn has come; the caller is still setting rate and volume
    WaitingForTurn,    // the caller is done; an earlier utterance of the voice still speaks
    Playing,
    Paused,
    Draining,   // every sample is pulled; the output plays out what it holds
    Done,       // final: everything was heard
    Cancelled,  // final: cut off by its voice; no more events
    Failed,     // final: the engine or the sound output failed; error() says why
};

/// One Speak request on its way from text to sound.
///
/// Synthesis starts once the caller has released the utterance (see EspeakVoice), with the
/// voice chosen then. The engine thread appends synthesised samples and events without ever
/// waiting; it asks wantsSynthesis() before each chunk, so synthesis stays about half a second
/// ahead of playback. The output pulls samples turned to the current speed (sonic) and gain, and
/// reports how much the listener has heard; each event is delivered (on the runtime's delivery
/// thread) when its audio is heard. The output is opened at the first audible sample, so an
/// utterance with nothing to say never touches the sound server.
class Utterance final : public AudioSource, public std::enable_shared_from_this<Utterance> {
public:
    /// What an utterance needs from its voice and the runtime.
    struct Context {
        std::shared_ptr<const VoiceSettings> settings;
        std::shared_ptr<VoiceEvents> events;
        std::shared_ptr<EventDelivery> delivery;
        std::shared_ptr<AudioSink> sink;
        /// Runs on the delivery thread once the final state's events are out.
        std::function<void()> onFinished;
    };

    Utterance(QString text, int32_t streamNumber, Context context);
    ~Utterance() override;

    const QString& text() const { return fullText; }
    int32_t streamNumber() const { return number; }

    // The voice's commands (any thread but the output's).
    void release(bool voicePaused);
    void grantTurn(bool voicePaused);
    void pause();
    void resume();
    /// Ends the utterance at once: the sound stops, and no event of it is delivered any more.
    void cancel();

    UtteranceState state() const;
    bool isFinal() const;
    /// Waits up to timeoutMs (negative: without limit) until final and its events are out.
    bool waitFinished(int timeoutMs) const;
    QString error() const;

    /// The voice it is spoken with, as chosen when the caller released it.
    VoiceChoice voice() const;

    // The engine thread.
    /// How the utterance wakes the engine when it wants synthesis again (released, or room
    /// in its buffer). Set by the engine when it takes the utterance.
    void attachEngine(std::function<void()> wake);
    void beginSynthesis(int sampleRate);
    int synthesisSampleRate() const;
    /// True while more synthesis is welcome: released by the caller, not final, not finished,
    /// not far enough ahead.
    bool wantsSynthesis() const;
    /// True once nothing more should be synthesised (final): the engine's callback stops.
    bool synthesisStopped() const { return stopSynthesis.load(); }
    /// Seconds of synthesised audio not yet played; picks who is synthesised next.
    double bufferedSeconds() const;
    /// True when its sink is heard as it plays; such utterances are synthesised first.
    bool playsInRealTime() const { return context.sink->playsInRealTime(); }
    /// Samples synthesised so far, silence included: the base of the next chunk's positions.
    int64_t synthesisedSamples() const;
    /// Queues an event at a synthesis position (in samples, see synthesisedSamples()).
    void addEvent(int64_t synthesisPosition, int32_t dispId, int32_t characterPosition,
                  int32_t length);
    /// Queues a change to another voice (a token id) at a synthesis position.
    void addVoiceChange(int64_t synthesisPosition, const QString& voiceId);
    /// Appends samples, dropping the silence before the first sound; never waits.
    void append(const int16_t* samples, size_t count);
    /// No more samples will come; error is empty unless synthesis failed.
    void finishSynthesis(const QString& error = {});

    // AudioSource, on the output's thread.
    size_t pull(int16_t* out, size_t maxSamples) override;
    bool exhausted() const override;
    void heard(uint64_t samples) override;
    bool wantsPaused() const override;
    void outputFinished() override;
    void outputFailed(const QString& reason) override;

private:
    struct Event {
        int64_t position;  // synthesis position while pending; output sample once scheduled
        int32_t dispId;
        int32_t characterPosition;
        int32_t length;
        QString voiceId = {};  // the voice change's new voice
    };

    static bool isFinal(UtteranceState state);
    static bool isReleased(UtteranceState state);
    /// An event's arguments, as its event interface declares them.
    QVariantList eventArguments(const Event& event) const;
    bool playableLocked() const;
    bool exhaustedLocked() const;
    size_t bufferedLocked() const { return raw.size() - readPos; }
    /// Moves to a final state and posts the rest of the utterance's life to the delivery thread.
    void endLocked(UtteranceState finalState, const QString& reason);
    /// A voice command changed the state: let the output follow.
    void afterCommand(UtteranceState before);
    /// An utterance with no sound at all is done as soon as it may play.
    void endIfSilentLocked();
    void drainIfExhaustedLocked();
    void feedSonicLocked();
    void scheduleEventsLocked(double inputBefore, uint64_t outputBefore, float speed);
    void deliverHeardLocked(uint64_t samples);
    /// On the delivery thread: the end of the utterance's life.
    void deliverEnd();
    void postEvent(const Event& event);
    void wakeOutput();
    void followPause();
    void closeOutput();

    const QString fullText;
    const int32_t number;
    const Context context;

    std::atomic<bool> stopSynthesis{false};

    mutable std::mutex mutex;
    mutable std::condition_variable finished;
    UtteranceState current = UtteranceState::Queued;
    QString failure;
    VoiceChoice chosenVoice;
    bool endDelivered = false;
    bool startDelivered = false;

    // Audio, from the engine to the output.
    int sampleRate = 0;
    size_t maxAhead = 0;
    std::function<void()> wantsMore;
    bool aboveLimit = false;   // synthesis went past maxAhead; wait until half is played
    std::vector<int16_t> raw;  // synthesised, not yet handed to sonic
    size_t readPos = 0;
    int64_t synthesised = 0;  // every sample the engine gave, silence included
    int64_t trimmed = 0;      // leading silence dropped
    bool heardSound = false;
    bool synthesisDone = false;
    bool sonicFlushed = false;
    sonicStreamStruct* sonic = nullptr;
    float sonicSpeed = 1.0f;
    float sonicPitch = 1.0f;
    int64_t fedToSonic = 0;
    double inputPlayed = 0;       // input samples pulled, estimated through sonic
    uint64_t pulled = 0;          // output samples pulled
    std::deque<Event> pending;    // by synthesis position, not yet pulled
    std::deque<Event> scheduled;  // by output sample, pulled but not yet heard

    // The output; its own lock, so no caller holds the state lock while the output takes the
    // sound server's.
    std::mutex outputMutex;
    std::unique_ptr<AudioOutput> output;
    bool outputClosed = false;
};
