/*
 * Registers a factory under CLASS_SpVoice that builds each voice from a sink and the sample rate
 * of the engine behind EspeakEngine::instance(), which the warm-up and the data path also go to.
 */
#include "engine/SpeechEngine.h"

#include "engine/EspeakEngine.h"
#include "engine/EspeakVoice.h"
#include "engine/PulseAudioSink.h"
#include "engine/PulseConnection.h"
#include "speech/ClassRegistry.h"
#include "speech/SpeechInterfaces.h"

void registerEspeakVoiceClass() {
    registerEspeakVoiceClass([] { return std::shared_ptr<AudioSink>(PulseAudioSink::shared()); });
}

void warmUpSpeechEngine() {
    EspeakEngine::instance().warmUp();
    PulseConnection::instance().connectInBackground();
}

void registerEspeakVoiceClass(AudioSinkFactory sinkFactory) {
    // sinkFactory is copied into the lambda and called once per voice created, not at
    // registration.
    ClassRegistry::instance().registerClass(
        CLASS_SpVoice, [sinkFactory] { return createEspeakVoice(sinkFactory()); });
}

Ref<IInterface> createEspeakVoice(std::shared_ptr<AudioSink> sink) {
    const int sampleRate = EspeakEngine::instance().ready();
    Ref<ISpeechVoice> voice = std::make_shared<EspeakVoice>(std::move(sink), sampleRate);
    return voice;
}

void setSpeechEngineDataPath(const QString& path) {
    EspeakEngine::instance().setDataPath(path);
}
