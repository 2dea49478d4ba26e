#pragma once

#include <QObject>
#include <deque>
#include <memory>
#include <mutex>

#include "engine/AudioSink.h"
#include "engine/Utterance.h"
#include "engine/VoiceEvents.h"
#include "speech/SpeechInterfaces.h"

class EspeakEngine;
class EventDelivery;

/// The voice object: speaks through espeak-ng (on the runtime's engine thread) into an audio
/// sink, with live rate, volume and pitch, pause and resume, and events through its connection
/// point. Releasing the last reference ends its speech at once. No call waits for the engine
/// or the sound server, except a synchronous Speak and WaitUntilDone, which wait by request.
///
/// When output starts. Speak hands the text over and synthesis begins at once, but output
/// waits until the thread that called Speak returns to its event loop (Speak posts a release
/// to it). So Rate and Volume written right after Speak, before the caller returns to its
/// loop, apply from the very first sample. A thread without an event loop, a synchronous
/// Speak and WaitUntilDone release every waiting utterance at once. Utterances of one voice
/// play one after the other: each gets its turn when the one before has ended.
///
/// A failure while speaking (the engine failing, the sound server gone or not answering) ends
/// that utterance; it is reported through the DISPID_SVEStreamFailed event, in Status's
/// LastError, and as the result of a synchronous Speak.
class EspeakVoice final : public ISpeechVoice,
                          public ISpeechVoiceCatalog,
                          public IConnectionPointContainer {
public:
    EspeakVoice(std::shared_ptr<EspeakEngine> engine, std::shared_ptr<EventDelivery> delivery,
                std::shared_ptr<AudioSink> sink);
    ~EspeakVoice() override;

    CallStatus Speak(const QString& text, int32_t flags, int32_t* streamNumber) override;
    CallStatus Pause() override;
    CallStatus Resume() override;
    CallStatus get_Rate(int32_t* rate) override;
    CallStatus set_Rate(int32_t rate) override;
    CallStatus get_Volume(int32_t* volume) override;
    CallStatus set_Volume(int32_t volume) override;
    CallStatus get_Pitch(int32_t* pitch) override;
    CallStatus set_Pitch(int32_t pitch) override;
    CallStatus get_Status(SpeechVoiceStatus* status) override;
    CallStatus WaitUntilDone(int32_t msTimeout, bool* done) override;
    CallStatus get_Voice(Ref<ISpeechObjectToken>* voice) override;
    CallStatus putref_Voice(const Ref<ISpeechObjectToken>& voice) override;
    CallStatus get_LanguageDetection(bool* detect) override;
    CallStatus set_LanguageDetection(bool detect) override;

    void GetVoicesAsync(std::function<void(QList<VoiceDescription>, CallStatus)> done) override;
    void LoadVoiceAsync(const QString& id, std::function<void(CallStatus)> done) override;

    Ref<IConnectionPoint> FindConnectionPoint(const QUuid& eventIid) override;

private:
    /// The voice's utterances in order, and what they share; utterances reach it weakly when
    /// they end, so the voice can go first.
    struct Queue {
        std::mutex mutex;
        std::deque<std::shared_ptr<Utterance>> utterances;
        bool paused = false;
        int32_t lastStreamNumber = 0;
        int32_t currentStreamNumber = 0;
        QString lastError;

        /// Drops ended utterances from the front (keeping the last one's error) and gives the
        /// turn to the next. The one place where an utterance gets its turn.
        void advanceLocked();
        /// The caller's loop came round: utterances up to number may play.
        void releaseThroughLocked(int32_t number);
    };

    void postRelease(int32_t number);

    const std::shared_ptr<EspeakEngine> engine;
    const std::shared_ptr<EventDelivery> delivery;
    const std::shared_ptr<AudioSink> sink;
    const std::shared_ptr<VoiceSettings> settings = std::make_shared<VoiceSettings>();
    const std::shared_ptr<VoiceEvents> events = std::make_shared<VoiceEvents>();
    const std::shared_ptr<Queue> queue = std::make_shared<Queue>();
    std::unique_ptr<QObject> releaseAnchor;  // lives in the thread that last called Speak
};
