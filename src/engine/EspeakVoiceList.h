#pragma once

#include <QList>
#include <QString>

#include "speech/SpeechInterfaces.h"

// espeak-ng's voices as the voice object offers them. Every function here calls espeak-ng,
// so only the engine thread may call them, once espeak-ng is initialised.
namespace EspeakVoiceList {

/// Every voice that can speak, sorted as espeak-ng sorts them, then the variants. An mbrola
/// voice is listed only when the mbrola program and its data are installed and it loads.
/// Leaves espeak-ng's current voice undefined.
QList<VoiceDescription> readInstalled();

/// Loads a voice ("<voice>[+<variant>]"); empty on success, else espeak-ng's reason.
QString load(const QString& id);

/// The sample rate of the voice loaded last.
int sampleRate();

/// True for an mbrola voice, which speaks at a sample rate of its own.
bool isMbrola(const QString& id);

/// The variant part of a voice id ("gmw/de+f2" → "f2"), empty if none.
QString variantOf(const QString& id);
/// The voice part of a voice id ("gmw/de+f2" → "gmw/de").
QString voiceOf(const QString& id);

}  // namespace EspeakVoiceList
