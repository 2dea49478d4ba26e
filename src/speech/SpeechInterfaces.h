#pragma once

#include <QString>
#include <QUuid>
#include <QVariantList>
#include <cstdint>
#include <functional>

#include "speech/ComObject.h"

// The speech interfaces a voice object offers: ISpeechVoice for commands, and a
// connection point through which it reports its events.

inline const QUuid CLASS_SpVoice{"{96749377-3391-11D2-9EE3-00C04F797396}"};
inline const QUuid IID_ISpeechVoice{"{269316D8-57BD-11D2-9EEE-00C04F797396}"};
inline const QUuid DIID_ISpeechVoiceEvents{"{A372ACD1-3BEF-4BBD-8FFB-CB3E2B416AF8}"};

/// Outcome of a call on a component: success, or failure with the object's own text.
struct CallStatus {
    bool ok = true;
    QString errorText;

    static CallStatus success() { return {}; }
    static CallStatus failure(QString text) { return {false, std::move(text)}; }
};

/// Flags of ISpeechVoice::Speak; the program passes only SVSFlagsAsync.
enum SpeechVoiceSpeakFlags : int32_t {
    SVSFDefault = 0,
    SVSFlagsAsync = 1,
    SVSFPurgeBeforeSpeak = 2,
};

enum SpeechRunState : int32_t {
    SRSEDone = 1,        // nothing left to say
    SRSEIsSpeaking = 2,  // an utterance is in progress (also while paused)
};

/// Dispatch ids of the voice's events, in the order of its event interface.
enum SpeechVoiceEventDispId : int32_t {
    DISPID_SVEStreamStart = 1,
    DISPID_SVEStreamEnd = 2,
    DISPID_SVEVoiceChange = 3,
    DISPID_SVEBookmark = 4,
    DISPID_SVEWord = 5,
    DISPID_SVEPhoneme = 6,
    DISPID_SVESentenceBoundary = 7,
    DISPID_SVEViseme = 8,
    DISPID_SVEAudioLevel = 9,
    DISPID_SVEEnginePrivate = 10,
    /// Our own, beyond the event interface: an utterance ended early because the engine or
    /// the sound output failed. Arguments: stream number, the reason.
    DISPID_SVEStreamFailed = 100,
};

/// What ISpeechVoice::Status reports.
struct SpeechVoiceStatus {
    int32_t CurrentStreamNumber = 0;
    int32_t LastStreamNumberQueued = 0;
    SpeechRunState RunningState = SRSEDone;
    bool Paused = false;
    /// Why the last utterance ended early (sound server gone, engine failure); empty if it did not.
    /// The same failure is also fired as DISPID_SVEStreamFailed when it happens.
    QString LastError;
};

/// A voice as the speech interfaces name it: an id the engine understands and a description
/// for people. The voice object's voices are "<voice>" or "<voice>+<variant>", in the
/// engine's own names (for example "gmw/de+f2").
class ISpeechObjectToken : public virtual IInterface {
public:
    virtual CallStatus get_Id(QString* id) = 0;
    virtual CallStatus GetDescription(QString* description) = 0;
};

/// A token that is just its id and description.
class SpObjectToken final : public ISpeechObjectToken {
public:
    SpObjectToken(QString tokenId, QString tokenDescription)
        : id(std::move(tokenId)), description(std::move(tokenDescription)) {}
    CallStatus get_Id(QString* value) override {
        *value = id;
        return CallStatus::success();
    }
    CallStatus GetDescription(QString* value) override {
        *value = description;
        return CallStatus::success();
    }

private:
    const QString id;
    const QString description;
};

/// Receives events by dispatch id with their arguments in declaration order.
/// Called on the object's own threads: implementations must not touch widgets directly.
class IDispatchSink : public virtual IInterface {
public:
    virtual void Invoke(int32_t dispId, const QVariantList& args) = 0;
};

/// One outgoing event interface of an object.
class IConnectionPoint : public virtual IInterface {
public:
    /// Subscribes a sink; returns a cookie for Unadvise (never 0).
    virtual uint32_t Advise(const Ref<IDispatchSink>& sink) = 0;
    virtual void Unadvise(uint32_t cookie) = 0;
};

class IConnectionPointContainer : public virtual IInterface {
public:
    /// The connection point for an event interface id; empty if the object has none.
    virtual Ref<IConnectionPoint> FindConnectionPoint(const QUuid& eventIid) = 0;
};

/// The voice: speaks text asynchronously, with live rate, volume and pitch, pause and resume.
/// Releasing the last reference ends its speech at once.
class ISpeechVoice : public virtual IInterface {
public:
    /// Queues text (plain text, never markup) and returns at once when flags has SVSFlagsAsync.
    virtual CallStatus Speak(const QString& text, int32_t flags, int32_t* streamNumber) = 0;
    /// Stops the sound at once; a second Pause changes nothing.
    virtual CallStatus Pause() = 0;
    /// Continues exactly where Pause stopped; does nothing when not paused.
    virtual CallStatus Resume() = 0;
    virtual CallStatus get_Rate(int32_t* rate) = 0;
    /// -10 … 10; 0 is the engine's normal speed, each step a factor 3^(1/10).
    virtual CallStatus set_Rate(int32_t rate) = 0;
    virtual CallStatus get_Volume(int32_t* volume) = 0;
    /// 0 … 100, a linear percentage of full amplitude.
    virtual CallStatus set_Volume(int32_t volume) = 0;
    virtual CallStatus get_Pitch(int32_t* pitch) = 0;
    /// 0 … 100, 50 the voice's own pitch; 0 is half an octave lower, 100 half an octave higher.
    /// Heard live, like rate and volume.
    virtual CallStatus set_Pitch(int32_t pitch) = 0;
    virtual CallStatus get_Status(SpeechVoiceStatus* status) = 0;
    /// Waits up to msTimeout (-1: without limit) for all queued speech to finish.
    virtual CallStatus WaitUntilDone(int32_t msTimeout, bool* done) = 0;
    /// The voice that speaks; an empty token means the engine's default voice.
    virtual CallStatus get_Voice(Ref<ISpeechObjectToken>* voice) = 0;
    /// Chooses the voice. Like rate and volume, a voice set right after an asynchronous Speak
    /// (before the caller returns to its event loop) applies to that utterance from its first
    /// sample; otherwise from the next Speak. A voice that cannot be loaded fails the utterance.
    virtual CallStatus putref_Voice(const Ref<ISpeechObjectToken>& voice) = 0;
    virtual CallStatus get_LanguageDetection(bool* detect) = 0;
    /// When on, each paragraph is spoken with a voice of its own language (keeping the chosen
    /// voice's variant); the chosen voice speaks what is short, unsure or has no voice. Applies
    /// like the voice.
    virtual CallStatus set_LanguageDetection(bool detect) = 0;
};

/// One voice or variant the engine can speak with.
struct VoiceDescription {
    QString id;        // what a token's id is made of: "gmw/de", or a variant's "f2"
    QString name;      // the engine's own name ("German", "female2")
    QString language;  // the language tag ("de", "en-gb"); empty for a variant
    bool isVariant = false;
};

/// What voices a voice object's engine has; answers come on another thread, never waiting.
class ISpeechVoiceCatalog : public virtual IInterface {
public:
    /// Calls done with every voice and variant that can speak, voices before variants, and
    /// success; when the engine cannot start (its data missing), with none and the reason.
    virtual void GetVoicesAsync(std::function<void(QList<VoiceDescription>, CallStatus)> done) = 0;
    /// Loads a voice (a token id) to see that it can speak: done gets success or the reason.
    virtual void LoadVoiceAsync(const QString& id, std::function<void(CallStatus)> done) = 0;
};
