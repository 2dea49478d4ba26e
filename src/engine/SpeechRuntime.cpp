/*
 * Ties one engine, one event delivery and one sound-server connection together and makes voices
 * that share them. Voices and the factories handed out hold shared pointers to the engine and the
 * delivery, not to the runtime, so they may outlive it. After shutdown() they still exist, but the
 * delivery they hold has been stopped.
 */
#include "engine/SpeechRuntime.h"

#include "engine/EspeakEngine.h"
#include "engine/EspeakVoice.h"
#include "engine/EventDelivery.h"
#include "engine/PulseAudioSink.h"
#include "engine/PulseConnection.h"
#include "speech/ClassRegistry.h"
#include "speech/SpeechInterfaces.h"

SpeechRuntime::SpeechRuntime()
    : delivery(std::make_shared<EventDelivery>()),
      engine(std::make_shared<EspeakEngine>()),
      connection(std::make_shared<PulseConnection>()),
      pulseSink(std::make_shared<PulseAudioSink>(connection)) {}

// ownsEngine is false here, so shutdown() leaves the passed engine running for its other users and
// stops only this runtime's delivery.
SpeechRuntime::SpeechRuntime(std::shared_ptr<EspeakEngine> sharedEngine)
    : delivery(std::make_shared<EventDelivery>()),
      engine(std::move(sharedEngine)),
      connection(std::make_shared<PulseConnection>()),
      pulseSink(std::make_shared<PulseAudioSink>(connection)),
      ownsEngine(false) {}

SpeechRuntime::~SpeechRuntime() {
    // After an explicit shutdown() this stops the same parts a second time, so their stop() has to
    // bear repeated calls.
    shutdown();
}

void SpeechRuntime::warmUp() {
    engine->warmUp();
    connection->connectInBackground();
}

void SpeechRuntime::warmUpEngine() {
    // Asks for no connection; the first stream opened on pulseSink does that itself.
    engine->warmUp();
}

void SpeechRuntime::setDataPath(const QString& path) {
    engine->setDataPath(path);
}

std::shared_ptr<PronunciationSource> SpeechRuntime::pronunciations() const {
    return engine->pronunciations();
}

std::shared_ptr<AudioSink> SpeechRuntime::soundServer() const {
    return pulseSink;
}

Ref<IInterface> SpeechRuntime::createVoice(std::shared_ptr<AudioSink> sink) const {
    Ref<ISpeechVoice> voice = std::make_shared<EspeakVoice>(engine, delivery, std::move(sink));
    return voice;
}

std::function<Ref<IInterface>()> SpeechRuntime::voiceFactory(
    std::function<std::shared_ptr<AudioSink>()> sinkFactory) const {
    // Captures copies of the members rather than this, which would dangle once the runtime is
    // destroyed.
    return [engine = engine, delivery = delivery, sinkFactory = std::move(sinkFactory)] {
        Ref<ISpeechVoice> voice = std::make_shared<EspeakVoice>(engine, delivery, sinkFactory());
        return Ref<IInterface>(voice);
    };
}

std::function<Ref<IInterface>(std::shared_ptr<AudioSink>)> SpeechRuntime::voiceMaker() const {
    return [engine = engine, delivery = delivery](std::shared_ptr<AudioSink> sink) {
        Ref<ISpeechVoice> voice = std::make_shared<EspeakVoice>(engine, delivery, std::move(sink));
        return Ref<IInterface>(voice);
    };
}

void SpeechRuntime::shutdown() {
    // Synthesis ends first, so nothing new is made; the failures of utterances it cuts short
    // are still delivered. Then delivery ends. The connection goes with its last stream.
    if (ownsEngine) engine->stop();
    delivery->stop();
}

void registerEspeakVoiceClass(const SpeechRuntime& runtime) {
    // Every voice gets this same sink, and the registered factory keeps it, and through it the
    // connection, alive.
    const std::shared_ptr<AudioSink> sink = runtime.soundServer();
    registerEspeakVoiceClass(runtime, [sink] { return sink; });
}

void registerEspeakVoiceClass(const SpeechRuntime& runtime, AudioSinkFactory sinkFactory) {
    ClassRegistry::instance().registerClass(CLASS_SpVoice,
                                            runtime.voiceFactory(std::move(sinkFactory)));
}
