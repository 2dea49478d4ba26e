/*
 * Builds the text a voice speaks as a sample, from a constant table of UTF-8 greetings keyed by
 * primary language code. sampleText takes the tag off the shown name, asks sentence for the
 * greeting and joins the two. Nothing is changed between calls, so they may come in any order.
 */
#include "language/VoiceSamples.h"

#include <QStringList>
#include <array>
#include <utility>

namespace VoiceSamples {

namespace {

// The languages most voices are chosen for; each sentence says, in the language itself, that
// this is how the voice sounds.
constexpr std::array<std::pair<const char*, const char*>, 22> kSentences{{
    {"ar", "مرحبا، هذا هو صوتي."},
    {"cmn", "你好，这是我的声音。"},
    {"cs", "Dobrý den, takhle zní můj hlas."},
    {"da", "Hej, sådan lyder min stemme."},
    {"de", "Hallo, so klingt meine Stimme."},
    {"el", "Γεια σας, έτσι ακούγεται η φωνή μου."},
    {"en", "Hello, this is how my voice sounds."},
    {"es", "Hola, así suena mi voz."},
    {"fi", "Hei, tältä minun ääneni kuulostaa."},
    {"fr", "Bonjour, voici comment sonne ma voix."},
    {"hi", "नमस्ते, मेरी आवाज़ ऐसी सुनाई देती है।"},
    {"hu", "Jó napot, így szól a hangom."},
    {"it", "Ciao, ecco come suona la mia voce."},
    {"nb", "Hei, slik høres stemmen min ut."},
    {"nl", "Hallo, zo klinkt mijn stem."},
    {"pl", "Dzień dobry, tak brzmi mój głos."},
    {"pt", "Olá, é assim que soa a minha voz."},
    {"ro", "Bună ziua, așa sună vocea mea."},
    {"ru", "Здравствуйте, так звучит мой голос."},
    {"sv", "Hej, så här låter min röst."},
    {"tr", "Merhaba, sesim böyle duyuluyor."},
    {"uk", "Добрий день, так звучить мій голос."},
}};

}  // namespace

QString sentence(const QString& tag) {
    QString language = tag.section(u'-', 0, 0).toLower();
    // Other names espeak-ng's voices use for a language of the table.
    if (language == u"zh") language = QStringLiteral("cmn");
    // The table has one key per language, so aliases must be folded before the search: "no-NO" is
    // cut to "no", then becomes "nb".
    if (language == u"no") language = QStringLiteral("nb");
    for (const auto& [code, text] : kSentences)
        if (language == QLatin1String(code)) return QString::fromUtf8(text);
    return {};
}

QString sampleText(const QString& tag, const QString& shownName) {
    QString name = shownName.trimmed();
    const QString tagSuffix = QStringLiteral(" (%1)").arg(tag);
    // The suffix must match tag exactly, case included: with "de", "Deutsch (de)" loses five
    // characters, while "Deutsch (DE)" stays whole.
    if (!tag.isEmpty() && name.endsWith(tagSuffix)) name.chop(tagSuffix.size());
    const QString said = sentence(tag);
    // Without a sentence the name stands alone, with no trailing ". "; if both are empty, so is
    // the result.
    if (said.isEmpty()) return name;
    if (name.isEmpty()) return said;
    return name + QStringLiteral(". ") + said;
}

}  // namespace VoiceSamples
