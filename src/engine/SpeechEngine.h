#pragma once

#include <QString>
#include <functional>
#include <memory>

#include "speech/ComObject.h"

class AudioSink;

// How the program (and its tests) bring up the voice object.

/// Registers the espeak-ng voice object, speaking to the desktop's sound server, under
/// CLASS_SpVoice.
void registerEspeakVoiceClass();
/// Starts the engine thread, espeak-ng's initialisation and the sound-server connection in the
/// background and returns at once, so that the first Speak is as quick as later ones.
void warmUpSpeechEngine();

/// Makes the sink for each new voice object.
using AudioSinkFactory = std::function<std::shared_ptr<AudioSink>()>;
/// Registers the espeak-ng voice object under CLASS_SpVoice, with its sound going to the sinks
/// that sinkFactory makes (e.g. a MemoryAudioSink in tests).
void registerEspeakVoiceClass(AudioSinkFactory sinkFactory);

/// A new voice object speaking into sink. Throws EOleSysError when espeak-ng cannot start
/// (its data missing or unusable); the next call tries again.
Ref<IInterface> createEspeakVoice(std::shared_ptr<AudioSink> sink);

/// Where espeak-ng finds its data; empty for its own default. Applies to voice objects
/// created afterwards.
void setSpeechEngineDataPath(const QString& path);
