#include "engine/EspeakVoiceList.h"

#include <espeak-ng/espeak_ng.h>
#include <espeak-ng/speak_lib.h>

#include <QStandardPaths>

namespace EspeakVoiceList {
namespace {

/// espeak-ng's languages field: a priority byte, a language name, its terminating zero,
/// repeated, ending with a zero priority. The first language is the voice's own.
QString firstLanguage(const espeak_VOICE& voice) {
    if (!voice.languages || voice.languages[0] == 0) return {};
    return QString::fromUtf8(voice.languages + 1).toLower();
}

QList<const espeak_VOICE*> list(const char* language) {
    espeak_VOICE wanted{};
    wanted.languages = language;
    const espeak_VOICE** voices = espeak_ListVoices(language ? &wanted : nullptr);
    QList<const espeak_VOICE*> result;
    for (int i = 0; voices && voices[i]; ++i) result.append(voices[i]);
    return result;
}

/// The file name of a variant ("!v/f2" → "f2"), which is how a voice name asks for it.
QString variantName(const espeak_VOICE& variant) {
    const QString identifier = QString::fromUtf8(variant.identifier);
    return identifier.mid(identifier.lastIndexOf(u'/') + 1);
}

}  // namespace

QList<VoiceDescription> readInstalled() {
    QList<VoiceDescription> voices;
    for (const espeak_VOICE* voice : list(nullptr)) {
        voices.append({QString::fromUtf8(voice->identifier), QString::fromUtf8(voice->name),
                       firstLanguage(*voice), false});
    }
    // mbrola voices need the mbrola program and their own data; trying to load one is the
    // only sure test, and costs nothing when the program is missing.
    if (!QStandardPaths::findExecutable(QStringLiteral("mbrola")).isEmpty()) {
        QList<VoiceDescription> mbrola;
        for (const espeak_VOICE* voice : list("mb")) {
            VoiceDescription description{QString::fromUtf8(voice->identifier),
                                         QString::fromUtf8(voice->name), firstLanguage(*voice),
                                         false};
            if (load(description.id).isEmpty()) mbrola.append(description);
        }
        voices.append(mbrola);
    }
    for (const espeak_VOICE* variant : list("variant"))
        voices.append({variantName(*variant), QString::fromUtf8(variant->name), {}, true});
    return voices;
}

QString load(const QString& id) {
    const QByteArray name = id.toUtf8();
    const espeak_ng_STATUS status = espeak_ng_SetVoiceByName(name.constData());
    if (status == ENS_OK) return {};
    char buffer[512] = {};
    espeak_ng_GetStatusCodeMessage(status, buffer, sizeof buffer);
    QString reason = QString::fromLocal8Bit(buffer).trimmed();
    while (reason.endsWith(u'.')) reason.chop(1);
    return reason;
}

int sampleRate() {
    return espeak_ng_GetSampleRate();
}

bool isMbrola(const QString& id) {
    return id.startsWith(QStringLiteral("mb/"));
}

QString variantOf(const QString& id) {
    const qsizetype plus = id.indexOf(u'+');
    return plus < 0 ? QString() : id.mid(plus + 1);
}

QString voiceOf(const QString& id) {
    const qsizetype plus = id.indexOf(u'+');
    return plus < 0 ? id : id.left(plus);
}

}  // namespace EspeakVoiceList
