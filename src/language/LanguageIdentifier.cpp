#include "language/LanguageIdentifier.h"

#include <textcat.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryFile>
#include <algorithm>

#include "language/LanguageTag.h"

#ifndef PARLEVO_TEXTCAT_DATA
#define PARLEVO_TEXTCAT_DATA "/usr/share/libexttextcat"
#endif

using namespace Qt::StringLiterals;

namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("LanguageIdentifier", text);
}

/// The tag espeak-ng uses for the language of a fingerprint named like libexttextcat's files
/// ("de", "sr-Latn", "zh-Hans"): the primary language, lower case, where espeak-ng's differs.
/// A variety espeak-ng has no voice for, written like a language it has, counts as that
/// language: its fingerprint otherwise ties with the language's own and makes it unsure.
QString tagOfFingerprint(QStringView name) {
    static const struct {
        const char16_t* fingerprint;
        const char16_t* tag;
    } differing[] = {
        {u"zh", u"cmn"},  // Chinese, both scripts: espeak-ng's Mandarin voice ("zh" selects it)
        {u"nn", u"nb"},   // espeak-ng has one Norwegian voice, Bokmål ("no" selects it)
        {u"sco", u"en"},  // Scots, whose fingerprint ties with English on English text
        {u"rue", u"uk"},  // Rusyn, whose fingerprint ties with Ukrainian on Ukrainian text
        {u"gug", u"gn"},  // Paraguayan Guaraní
        {u"quz", u"qu"},  // Cusco Quechua
    };
    const QString primary = LanguageTag::primaryLanguage(name).toLower();
    for (const auto& entry : differing) {
        if (primary == entry.fingerprint) return QString::fromUtf16(entry.tag);
    }
    return primary;
}

/// The tag a caller's language stands for, in tagOfFingerprint's terms: "en-gb" → "en",
/// "zh" → "cmn", "no" → "nb".
QString tagOfLanguage(const QString& language) {
    const QString primary = LanguageTag::primaryLanguage(LanguageTag::normalised(language));
    if (primary == u"no") return QStringLiteral("nb");
    return tagOfFingerprint(primary);
}

/// The fingerprint files libexttextcat installs, most widespread languages first as its
/// fpdb.conf lists them (the classifier's early cut-off works best in that order).
QStringList installedFingerprints(const QDir& data) {
    QStringList files;
    QFile conf(data.filePath(QStringLiteral("fpdb.conf")));
    if (conf.open(QIODevice::ReadOnly | QIODevice::Text)) {
        while (!conf.atEnd()) {
            const QString line = QString::fromUtf8(conf.readLine()).section(u'#', 0, 0).trimmed();
            const QString file = line.section(u' ', 0, 0, QString::SectionSkipEmpty)
                                     .section(u'\t', 0, 0, QString::SectionSkipEmpty);
            if (file.endsWith(u".lm") && !files.contains(file) && data.exists(file))
                files.append(file);
        }
    }
    for (const QString& file : data.entryList({QStringLiteral("*.lm")}, QDir::Files, QDir::Name)) {
        if (!files.contains(file)) files.append(file);
    }
    return files;
}

/// Russian or Ukrainian by their letters, which their n-grams often do not tell apart:
/// ы э ъ ё are Russian, і ї є ґ Ukrainian. Empty when the letters do not tell (both kinds, as
/// in Belarusian, or neither).
QString russianOrUkrainian(QStringView text) {
    bool russian = false, ukrainian = false;
    for (const QChar c : text) {
        switch (c.toLower().unicode()) {
            case u'ы':
            case u'э':
            case u'ъ':
            case u'ё':
                russian = true;
                break;
            case u'і':
            case u'ї':
            case u'є':
            case u'ґ':
                ukrainian = true;
                break;
            default:
                break;
        }
    }
    if (russian == ukrainian) return {};
    return russian ? QStringLiteral("ru") : QStringLiteral("uk");
}

/// Danish or Norwegian by spelling, as libexttextcat's Norwegian fingerprint takes most
/// Norwegian text for Danish: common words that differ ("af"/"av", "hvad"/"hva", "sig"/"seg",
/// "blev"/"ble", "end"/"enn", Norwegian's infinitive "å") and the diphthongs Danish writes
/// "ej", "øj" and Norwegian "ei", "øy" ("vej"/"vei", "arbejde"/"arbeid", "øje"/"øye"). Empty
/// when they do not tell (as many of each, or none).
QString danishOrNorwegian(QStringView text) {
    static const QSet<QString> danishWords = {
        u"af"_s,    u"hvad"_s,  u"mig"_s,   u"dig"_s,   u"sig"_s,     u"blev"_s,
        u"noget"_s, u"nogle"_s, u"meget"_s, u"nu"_s,    u"ud"_s,      u"efter"_s,
        u"hende"_s, u"jer"_s,   u"vores"_s, u"sådan"_s, u"lidt"_s,    u"gennem"_s,
        u"havde"_s, u"sagde"_s, u"end"_s,   u"tak"_s,   u"tilbage"_s, u"mere"_s};
    static const QSet<QString> norwegianWords = {
        u"av"_s,   u"hva"_s,  u"meg"_s,  u"deg"_s,     u"seg"_s,     u"ble"_s,   u"noe"_s,
        u"noen"_s, u"mye"_s,  u"nå"_s,   u"ut"_s,      u"etter"_s,   u"henne"_s, u"dere"_s,
        u"våre"_s, u"sånn"_s, u"litt"_s, u"gjennom"_s, u"hadde"_s,   u"ikkje"_s, u"kva"_s,
        u"frå"_s,  u"å"_s,    u"enn"_s,  u"takk"_s,    u"tilbake"_s, u"mer"_s};
    int danish = 0, norwegian = 0;
    qsizetype start = -1;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        const bool letter = i < text.size() && text[i].isLetter();
        if (letter && start < 0) start = i;
        if (letter || start < 0) continue;
        const QString word = text.sliced(start, i - start).toString().toLower();
        start = -1;
        danish += danishWords.contains(word);
        norwegian += norwegianWords.contains(word);
        for (qsizetype j = 1; j < word.size(); ++j) {
            if (word[j - 1] != u'e' && word[j - 1] != u'ø') continue;
            danish += word[j] == u'j';
            norwegian += word[j] == (word[j - 1] == u'e' ? u'i' : u'y');
        }
    }
    if (danish == norwegian) return {};
    return danish > norwegian ? QStringLiteral("da") : QStringLiteral("nb");
}

/// Pairs of languages whose fingerprints libexttextcat confuses, and what tells them apart
/// instead when the best candidate is one of them and both are loaded.
const struct {
    const char16_t* first;
    const char16_t* second;
    QString (*decide)(QStringView text);
} kConfusedPairs[] = {
    {u"ru", u"uk", russianOrUkrainian},
    {u"da", u"nb", danishOrNorwegian},
};

}  // namespace

LanguageIdentifier::LanguageIdentifier(const QStringList& languages) {
    const QDir data(QStringLiteral(PARLEVO_TEXTCAT_DATA));
    const QStringList installed = installedFingerprints(data);
    if (installed.isEmpty()) {
        error = tr("Cannot identify languages: there are no libexttextcat fingerprints in %1.")
                    .arg(QDir::toNativeSeparators(data.path()));
        return;
    }
    QSet<QString> wanted;
    for (const QString& language : languages) wanted.insert(tagOfLanguage(language));

    // libexttextcat reads its list of fingerprints from a file: one line per fingerprint,
    // the file name and the name the classifier answers with, here the espeak-ng tag.
    QTemporaryFile conf(QDir::temp().filePath(QStringLiteral("parlevo-textcat-XXXXXX.conf")));
    if (!conf.open()) {
        error = tr("Cannot identify languages: the list of fingerprints cannot be written (%1).")
                    .arg(conf.errorString());
        return;
    }
    QByteArray lines;
    for (const QString& file : installed) {
        const QString tag = tagOfFingerprint(QFileInfo(file).completeBaseName());
        if (!wanted.isEmpty() && !wanted.contains(tag)) continue;
        lines += file.toUtf8() + ' ' + tag.toUtf8() + '\n';
        if (!loaded.contains(tag)) loaded.append(tag);
    }
    if (loaded.isEmpty()) {
        error = tr("Cannot identify languages: there is no fingerprint for %1.")
                    .arg(languages.join(QStringLiteral(", ")));
        return;
    }
    std::sort(loaded.begin(), loaded.end());
    for (const auto& pair : kConfusedPairs) {
        if (loaded.contains(pair.first) && loaded.contains(pair.second))
            confusedPairs |= 1u << (&pair - kConfusedPairs);
    }
    if (conf.write(lines) != lines.size() || !conf.flush()) {
        error = tr("Cannot identify languages: the list of fingerprints cannot be written (%1).")
                    .arg(conf.errorString());
        loaded.clear();
        return;
    }

    const QByteArray prefix = QFile::encodeName(data.path()) + '/';
    handle =
        special_textcat_Init(QFile::encodeName(conf.fileName()).constData(), prefix.constData());
    if (!handle) {
        error = tr("Cannot identify languages: libexttextcat cannot load the fingerprints in %1.")
                    .arg(QDir::toNativeSeparators(data.path()));
        loaded.clear();
        return;
    }
    // Characters, not bytes, make the n-grams; the length floor is ours (identify()).
    textcat_SetProperty(handle, TCPROP_UTF8AWARE, TC_TRUE);
    textcat_SetProperty(handle, TCPROP_MINIMUM_DOCUMENT_SIZE, 1);
    candidates = textcat_GetClassifyFullOutput(handle);
}

LanguageIdentifier::~LanguageIdentifier() {
    if (candidates)
        textcat_ReleaseClassifyFullOutput(handle, static_cast<candidate_t*>(candidates));
    if (handle) textcat_Done(handle);
}

bool LanguageIdentifier::isValid() const {
    return candidates != nullptr;
}

QString LanguageIdentifier::errorString() const {
    return error;
}

QStringList LanguageIdentifier::languages() const {
    return loaded;
}

QString LanguageIdentifier::identify(QStringView text) const {
    return identify(text, kMinimumLength);
}

QString LanguageIdentifier::identify(QStringView text, int minimumLength) const {
    if (!isValid() || text.size() < minimumLength) return {};
    if (text.size() > kMaximumLength) {
        // A whole word at the end, and never half a surrogate pair.
        qsizetype end = kMaximumLength;
        const qsizetype space = text.first(end).lastIndexOf(u' ');
        if (space > kMaximumLength / 2)
            end = space;
        else if (text[end - 1].isHighSurrogate())
            --end;
        text = text.first(end);
    }
    qsizetype letters = 0;
    for (const QChar c : text) letters += c.isLetter() || c.isSurrogate();
    if (letters < minimumLength / 2) return {};

    const QByteArray utf8 = text.toUtf8();
    auto* const found = static_cast<candidate_t*>(candidates);
    const int count = textcat_ClassifyFull(handle, utf8.constData(), size_t(utf8.size()), found);
    if (count <= 0) return {};  // UNKNOWN (too many alike) or SHORT

    // The candidates come best first; several fingerprints may stand for one tag (sr-Latn and
    // sr-Cyrl, nb and nn).
    const QString best = QString::fromUtf8(found[0].name);
    int runnerUp = -1;
    for (int i = 1; i < count && runnerUp < 0; ++i) {
        if (QString::fromUtf8(found[i].name) != best) runnerUp = i;
    }
    for (const auto& pair : kConfusedPairs) {
        if (!(confusedPairs & 1u << (&pair - kConfusedPairs))) continue;
        if (best != pair.first && best != pair.second) continue;
        const QString decided = pair.decide(text);
        if (!decided.isEmpty()) return decided;
    }
    if (runnerUp < 0) return best;
    return found[runnerUp].score >= found[0].score * (1.0 + kMargin) ? best : QString();
}
