#pragma once

#include <QObject>
#include <deque>
#include <memory>
#include <mutex>

#include "engine/AudioSink.h"
#include "engine/Utterance.h"
#include "engine/VoiceEvents.h"
#include "speech/SpeechInterfaces.h"

/// The voice object: speaks through espeak-ng (on the one engine thread) into an audio
/// sink, with live rate and volume, pause and resume, and events through its connection
/// point. Releasing the last reference ends its speech at once.
///
/// When output starts. Speak hands the text over and synthesis begins at once, but output
/// waits until the thread that called Speak returns to its event loop (Speak posts a release
/// to it). So Rate and Volume written right after Speak, before the caller returns to its
/// loop, apply from the very first sample. A thread without an event loop, a synchronous
/// Speak and WaitUntilDone release the output at once. Utterances of one voice play one
/// after the other. A synchronous Speak waits until the text is spoken, also while the voice
/// is paused; the program only speaks asynchronously.
class EspeakVoice final : public ISpeechVoice, public IConnectionPointContainer {
public:
    EspeakVoice(std::shared_ptr<AudioSink> sink, int sampleRate);
    ~EspeakVoice() override;

    CallStatus Speak(const QString& text, int32_t flags, int32_t* streamNumber) override;
    CallStatus Pause() override;
    CallStatus Resume() override;
    CallStatus get_Rate(int32_t* rate) override;
    CallStatus set_Rate(int32_t rate) override;
    CallStatus get_Volume(int32_t* volume) override;
    CallStatus set_Volume(int32_t volume) override;
    CallStatus get_Status(SpeechVoiceStatus* status) override;
    CallStatus WaitUntilDone(int32_t msTimeout, bool* done) override;

    Ref<IConnectionPoint> FindConnectionPoint(const QUuid& eventIid) override;

private:
    struct Playing {
        std::shared_ptr<Utterance> utterance;
        std::unique_ptr<AudioOutput> output;
    };

    /// Drops finished utterances, keeping the last one's error. Call with the mutex held.
    void pruneLocked();
    void postRelease(const std::shared_ptr<Utterance>& utterance);

    const std::shared_ptr<AudioSink> sink;
    const int sampleRate;
    const std::shared_ptr<VoiceSettings> settings = std::make_shared<VoiceSettings>();
    const std::shared_ptr<VoiceEvents> events = std::make_shared<VoiceEvents>();

    std::mutex mutex;
    std::deque<Playing> playing;
    bool paused = false;
    int32_t lastStreamNumber = 0;
    int32_t currentStreamNumber = 0;
    QString lastError;
    std::unique_ptr<QObject> releaseAnchor;  // lives in the thread that last called Speak
};
