#include "engine/ParagraphVoices.h"

#include <espeak-ng/espeak_ng.h>

#include "engine/EspeakVoiceList.h"
#include "language/LanguageIdentifier.h"
#include "language/LanguageTag.h"

namespace {

QString baseName(const QString& voice) {
    return voice.mid(voice.lastIndexOf(u'/') + 1).toLower();
}

}  // namespace

ParagraphVoices::ParagraphVoices(const QList<VoiceDescription>& installed) {
    for (const VoiceDescription& voice : installed) {
        if (voice.isVariant || voice.language.isEmpty()) continue;
        languageOfVoice.insert(voice.id, voice.language);
        // mbrola voices speak at a sample rate of their own: never switched to mid-utterance.
        if (EspeakVoiceList::isMbrola(voice.id)) continue;
        const QString primary = LanguageTag::primaryLanguage(voice.language);
        // A language's main voice is the one its file is named after ("gmw/en" for English,
        // "roa/pt" for Portuguese); otherwise the first espeak-ng lists.
        if (!voiceByLanguage.contains(primary) || baseName(voice.id) == primary)
            voiceByLanguage.insert(primary, voice.id);
    }
    identifier = std::make_unique<LanguageIdentifier>(voiceByLanguage.keys());
}

ParagraphVoices::~ParagraphVoices() = default;

QString ParagraphVoices::voiceFor(QStringView paragraph, const QString& chosenId) const {
    const QString chosenVoice = chosenId.isEmpty() ? QStringLiteral(ESPEAKNG_DEFAULT_VOICE)
                                                   : EspeakVoiceList::voiceOf(chosenId);
    QString chosenLanguage = languageOfVoice.value(chosenVoice);
    if (chosenLanguage.isEmpty()) chosenLanguage = chosenVoice;  // a voice named by language
    const QString chosenPrimary = LanguageTag::primaryLanguage(chosenLanguage);
    // Where close languages' spelling does not tell (Croatian, Bosnian, Serbian), the chosen
    // voice's language is taken.
    const QString language = identifier->identify(paragraph, chosenPrimary);
    if (language.isEmpty() || chosenPrimary == language) return chosenId;
    const auto found = voiceByLanguage.constFind(language);
    if (found == voiceByLanguage.constEnd()) return chosenId;
    const QString variant = EspeakVoiceList::variantOf(chosenId);
    return variant.isEmpty() ? *found : *found + u'+' + variant;
}
