#pragma once

#include <QVariant>
#include <functional>

#include "speech/OleServer.h"
#include "speech/SpeechInterfaces.h"

class TSpVoice;

// Handler types of the voice's ten events; each receives the component first.
using TSpVoiceStartStream =
    std::function<void(TSpVoice* ASender, int32_t StreamNumber, QVariant StreamPosition)>;
using TSpVoiceEndStream =
    std::function<void(TSpVoice* ASender, int32_t StreamNumber, QVariant StreamPosition)>;
using TSpVoiceVoiceChange = std::function<void(TSpVoice* ASender, int32_t StreamNumber,
                                               QVariant StreamPosition, QVariant VoiceObjectToken)>;
using TSpVoiceBookmark =
    std::function<void(TSpVoice* ASender, int32_t StreamNumber, QVariant StreamPosition,
                       QString Bookmark, int32_t BookmarkId)>;
using TSpVoiceWord =
    std::function<void(TSpVoice* ASender, int32_t StreamNumber, QVariant StreamPosition,
                       int32_t CharacterPosition, int32_t Length)>;
using TSpVoicePhoneme = std::function<void(
    TSpVoice* ASender, int32_t StreamNumber, QVariant StreamPosition, int32_t Duration,
    int16_t NextPhoneId, int32_t Feature, int16_t CurrentPhoneId)>;
using TSpVoiceSentence =
    std::function<void(TSpVoice* ASender, int32_t StreamNumber, QVariant StreamPosition,
                       int32_t CharacterPosition, int32_t Length)>;
using TSpVoiceViseme = std::function<void(
    TSpVoice* ASender, int32_t StreamNumber, QVariant StreamPosition, int32_t Duration,
    int32_t NextVisemeId, int32_t Feature, int32_t CurrentVisemeId)>;
using TSpVoiceAudioLevel = std::function<void(TSpVoice* ASender, int32_t StreamNumber,
                                              QVariant StreamPosition, int32_t AudioLevel)>;
using TSpVoiceEnginePrivate = std::function<void(TSpVoice* ASender, int32_t StreamNumber,
                                                 int32_t StreamPosition, QVariant EngineData)>;

/// The voice component: stands for one voice object, connects to it on first use, forwards
/// every call to it and relays its events on the owner's thread. Disconnect drops the
/// object, which ends whatever it was saying; the next call connects a fresh one. An utterance
/// that fails while being spoken (DISPID_SVEStreamFailed) raises EOleException with the
/// object's reason on the owner's thread, which the application's handler shows.
class TSpVoice : public TOleServer {
    Q_OBJECT
public:
    explicit TSpVoice(QObject* AOwner);
    ~TSpVoice() override;

    void Connect() override;
    void ConnectTo(const Ref<ISpeechVoice>& svrIntf);
    void Disconnect() override;
    bool IsConnected() const { return FIntf != nullptr; }

    /// The connected voice; connects first. Throws EAssertionFailed if still unconnected.
    Ref<ISpeechVoice> DefaultInterface();

    // Forwarding members: each connects on first use and raises EOleException on failure.
    int32_t Speak(const QString& Text, int32_t Flags);
    void Pause();
    void Resume();
    int32_t Rate();
    void SetRate(int32_t Value);
    int32_t Volume();
    void SetVolume(int32_t Value);
    int32_t Pitch();
    void SetPitch(int32_t Value);
    SpeechVoiceStatus Status();
    bool WaitUntilDone(int32_t msTimeout);
    Ref<ISpeechObjectToken> Voice();
    void SetVoice(const Ref<ISpeechObjectToken>& Value);
    bool LanguageDetection();
    void SetLanguageDetection(bool Value);

    /// The record shared by every instance of this class.
    static TServerData& ServerData();

    TSpVoiceStartStream OnStartStream;
    TSpVoiceEndStream OnEndStream;
    TSpVoiceVoiceChange OnVoiceChange;
    TSpVoiceBookmark OnBookmark;
    TSpVoiceWord OnWord;
    TSpVoicePhoneme OnPhoneme;
    TSpVoiceSentence OnSentence;
    TSpVoiceViseme OnViseme;
    TSpVoiceAudioLevel OnAudioLevel;
    TSpVoiceEnginePrivate OnEnginePrivate;

protected:
    void InitServerData() override;
    void InvokeEvent(int32_t DispID, const QVariantList& Params) override;

private:
    Ref<ISpeechVoice> FIntf;
};
