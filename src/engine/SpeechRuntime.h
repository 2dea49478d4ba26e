#pragma once

#include <QString>
#include <functional>
#include <memory>

#include "speech/ComObject.h"

class AudioSink;
class EspeakEngine;
class EventDelivery;
class PronunciationSource;
class PulseConnection;

/// Everything the voice objects run on, owned in one place: the engine thread (espeak-ng), the
/// event delivery thread, and the connection to the sound server with its sink. The program's
/// main block owns one; tests make their own. Shutting down goes in a fixed order: the engine
/// first (no more synthesis), then event delivery, then the sound-server connection (once the
/// last stream on it is gone).
///
/// espeak-ng keeps global state, so a process runs one engine thread. A second runtime (a test
/// of its own sound-server connection, say) shares the first one's engine, and leaves stopping
/// it to that one.
class SpeechRuntime {
public:
    SpeechRuntime();
    explicit SpeechRuntime(std::shared_ptr<EspeakEngine> sharedEngine);
    ~SpeechRuntime();

    /// This runtime's engine, for a second runtime in the same process.
    std::shared_ptr<EspeakEngine> engineToShare() const { return engine; }

    /// Starts espeak-ng's initialisation and the sound-server connection in the background and
    /// returns at once, so that the first Speak is as quick as later ones.
    void warmUp();
    /// Starts only espeak-ng's initialisation in the background.
    void warmUpEngine();
    /// Where espeak-ng finds its data; empty for its own default. Applies from the next
    /// utterance.
    void setDataPath(const QString& path);
    /// The pronunciation dictionary every voice of the runtime speaks with; the window
    /// replaces its snapshot when the user saves.
    std::shared_ptr<PronunciationSource> pronunciations() const;
    /// The sink that plays through the desktop's sound server.
    std::shared_ptr<AudioSink> soundServer() const;
    /// A new voice object speaking into sink. Never waits: if the engine cannot start, its
    /// first utterance fails with the reason.
    Ref<IInterface> createVoice(std::shared_ptr<AudioSink> sink) const;
    /// Makes voice objects speaking into the sinks sinkFactory makes. It holds the runtime's
    /// parts, not the runtime: after shutdown its voices fail their utterances instead of
    /// touching freed memory.
    std::function<Ref<IInterface>()> voiceFactory(
        std::function<std::shared_ptr<AudioSink>()> sinkFactory) const;
    /// Makes voice objects speaking into the sink each call is given (a file being saved, say).
    /// Like voiceFactory, it holds the runtime's parts, not the runtime.
    std::function<Ref<IInterface>(std::shared_ptr<AudioSink>)> voiceMaker() const;
    /// Stops everything in order; voice objects still alive then fail their next utterance.
    void shutdown();

    SpeechRuntime(const SpeechRuntime&) = delete;
    SpeechRuntime& operator=(const SpeechRuntime&) = delete;

private:
    std::shared_ptr<EventDelivery> delivery;
    std::shared_ptr<EspeakEngine> engine;
    std::shared_ptr<PulseConnection> connection;
    std::shared_ptr<AudioSink> pulseSink;
    bool ownsEngine = true;
};

/// Makes the sink for each new voice object.
using AudioSinkFactory = std::function<std::shared_ptr<AudioSink>()>;

/// Registers the espeak-ng voice object of runtime under CLASS_SpVoice, speaking to the
/// desktop's sound server, or to the sinks that sinkFactory makes (a memory sink in tests).
void registerEspeakVoiceClass(const SpeechRuntime& runtime);
void registerEspeakVoiceClass(const SpeechRuntime& runtime, AudioSinkFactory sinkFactory);
