/*
 * Stands between the program and one voice object: calls go out through FIntf, events come back
 * through InvokeEvent. Each forwarding member takes the interface from DefaultInterface, which
 * connects when needed, and hands the returned CallStatus to check, so a failure leaves as an
 * exception and not as a value. FIntf is the only connection state, and the event subscription is
 * made and ended along with it.
 */
#include "speech/SpeechLib_TLB.h"

#include <QCoreApplication>

#include "platform/Errors.h"

namespace {

void check(const CallStatus& status) {
    if (!status.ok) throw EOleException(status.errorText);
}

// A missing trailing argument yields an invalid QVariant, so a short event list never reaches at()
// out of range. Only the upper bound is tested: index must not be negative.
QVariant arg(const QVariantList& params, int index) {
    return index < params.size() ? params.at(index) : QVariant();
}

// A missing or non-numeric argument becomes 0, which a handler cannot tell from a real 0.
int32_t intArg(const QVariantList& params, int index) {
    return arg(params, index).toInt();
}

}  // namespace

TServerData& TSpVoice::ServerData() {
    static TServerData data{
        CLASS_SpVoice, IID_ISpeechVoice, DIID_ISpeechVoiceEvents, QString(), 500, {}};
    return data;
}

TSpVoice::TSpVoice(QObject* AOwner) : TOleServer(AOwner) {
    // Sets FServerData, so it must come before the count is raised through that pointer.
    InitServerData();
    ++FServerData->InstanceCount;
}

TSpVoice::~TSpVoice() {
    // Done here because FIntf is gone by the time the base destructor runs.
    Disconnect();
    --FServerData->InstanceCount;
}

void TSpVoice::InitServerData() {
    FServerData = &ServerData();
}

// Events are subscribed before the voice interface is asked for, so a failed query must undo the
// subscription before throwing. FIntf then stays empty and a later call tries again.
void TSpVoice::Connect() {
    if (FIntf) return;
    Ref<IInterface> punk = GetServer();
    ConnectEvents(punk);
    FIntf = queryInterface<ISpeechVoice>(punk);
    if (!FIntf) {
        DisconnectEvents(punk);
        throw EOleSysError(QCoreApplication::translate("Components", "Interface not supported"));
    }
}

void TSpVoice::ConnectTo(const Ref<ISpeechVoice>& svrIntf) {
    // Ends the subscription to the previous object while FIntf still refers to it.
    Disconnect();
    FIntf = svrIntf;
    ConnectEvents(svrIntf);
}

void TSpVoice::Disconnect() {
    if (!FIntf) return;
    // Unsubscribes before the reference is dropped, since that may be the last one keeping the
    // object alive.
    DisconnectEvents(FIntf);
    FIntf.reset();
}

// Returned by value: the caller's temporary holds a reference of its own until its call has
// finished, even if FIntf is reset meanwhile.
Ref<ISpeechVoice> TSpVoice::DefaultInterface() {
    if (!FIntf) Connect();
    if (!FIntf)
        throw EAssertionFailed(QStringLiteral(
            "DefaultInterface is NULL. Component is not connected to Server. You must call "
            "\"Connect\" or \"ConnectTo\" before this operation (SpeechLib_TLB, line 7812)"));
    return FIntf;
}

int32_t TSpVoice::Speak(const QString& Text, int32_t Flags) {
    // The starting value never reaches a caller after a failure, because check throws first; the
    // getters below work the same way.
    int32_t streamNumber = 0;
    check(DefaultInterface()->Speak(Text, Flags, &streamNumber));
    return streamNumber;
}

void TSpVoice::Pause() {
    check(DefaultInterface()->Pause());
}

void TSpVoice::Resume() {
    check(DefaultInterface()->Resume());
}

int32_t TSpVoice::Rate() {
    int32_t value = 0;
    check(DefaultInterface()->get_Rate(&value));
    return value;
}

// The range is not checked here. By the interface's scale, 5 speaks about 1.73 times as fast as 0,
// and -10 at a third of the speed.
void TSpVoice::SetRate(int32_t Value) {
    check(DefaultInterface()->set_Rate(Value));
}

int32_t TSpVoice::Volume() {
    int32_t value = 0;
    check(DefaultInterface()->get_Volume(&value));
    return value;
}

void TSpVoice::SetVolume(int32_t Value) {
    check(DefaultInterface()->set_Volume(Value));
}

int32_t TSpVoice::Pitch() {
    int32_t value = 0;
    check(DefaultInterface()->get_Pitch(&value));
    return value;
}

void TSpVoice::SetPitch(int32_t Value) {
    check(DefaultInterface()->set_Pitch(Value));
}

SpeechVoiceStatus TSpVoice::Status() {
    SpeechVoiceStatus status;
    check(DefaultInterface()->get_Status(&status));
    return status;
}

// Running out of time is no error: it returns false, while a failed call throws.
bool TSpVoice::WaitUntilDone(int32_t msTimeout) {
    bool done = false;
    check(DefaultInterface()->WaitUntilDone(msTimeout, &done));
    return done;
}

// May return an empty token, meaning the default voice, so test it before use.
Ref<ISpeechObjectToken> TSpVoice::Voice() {
    Ref<ISpeechObjectToken> value;
    check(DefaultInterface()->get_Voice(&value));
    return value;
}

void TSpVoice::SetVoice(const Ref<ISpeechObjectToken>& Value) {
    check(DefaultInterface()->putref_Voice(Value));
}

bool TSpVoice::LanguageDetection() {
    bool value = false;
    check(DefaultInterface()->get_LanguageDetection(&value));
    return value;
}

void TSpVoice::SetLanguageDetection(bool Value) {
    check(DefaultInterface()->set_LanguageDetection(Value));
}

// Unset handlers are skipped, as calling an empty std::function throws. For example,
// DISPID_SVEWord with (3, p, 10, 4) calls OnWord with stream 3, position p, character position 10
// and length 4.
void TSpVoice::InvokeEvent(int32_t DispID, const QVariantList& Params) {
    const int32_t stream = intArg(Params, 0);
    const QVariant position = arg(Params, 1);
    switch (DispID) {
        case DISPID_SVEStreamStart:
            if (OnStartStream) OnStartStream(this, stream, position);
            break;
        case DISPID_SVEStreamEnd:
            if (OnEndStream) OnEndStream(this, stream, position);
            break;
        case DISPID_SVEVoiceChange:
            if (OnVoiceChange) OnVoiceChange(this, stream, position, arg(Params, 2));
            break;
        case DISPID_SVEBookmark:
            if (OnBookmark)
                OnBookmark(this, stream, position, arg(Params, 2).toString(), intArg(Params, 3));
            break;
        case DISPID_SVEWord:
            if (OnWord) OnWord(this, stream, position, intArg(Params, 2), intArg(Params, 3));
            break;
        case DISPID_SVEPhoneme:
            // Arguments 3 and 5 are narrowed to 16 bits here, unlike those of the viseme event.
            if (OnPhoneme)
                OnPhoneme(this, stream, position, intArg(Params, 2), int16_t(intArg(Params, 3)),
                          intArg(Params, 4), int16_t(intArg(Params, 5)));
            break;
        case DISPID_SVESentenceBoundary:
            if (OnSentence)
                OnSentence(this, stream, position, intArg(Params, 2), intArg(Params, 3));
            break;
        case DISPID_SVEViseme:
            if (OnViseme)
                OnViseme(this, stream, position, intArg(Params, 2), intArg(Params, 3),
                         intArg(Params, 4), intArg(Params, 5));
            break;
        case DISPID_SVEAudioLevel:
            if (OnAudioLevel) OnAudioLevel(this, stream, position, intArg(Params, 2));
            break;
        case DISPID_SVEEnginePrivate:
            if (OnEnginePrivate) OnEnginePrivate(this, stream, position.toInt(), arg(Params, 2));
            break;
        // Argument 1 is the reason here, not a position. No handler is called, and the exception
        // passes to whoever called InvokeEvent.
        case DISPID_SVEStreamFailed:
            // The object could not finish an utterance (engine failure, sound server gone):
            // raised here, on the owner's thread, so it reaches the user like any other error.
            throw EOleException(arg(Params, 1).toString());
        default:
            break;  // ids outside the event interface are ignored
    }
}
