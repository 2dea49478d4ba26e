#include "language/LanguageNames.h"

#include <unicode/uloc.h>

#include <QLocale>
#include <array>

#include "language/LanguageTag.h"

namespace LanguageNames {
namespace {

QString raisedFirst(const QString& text) {
    if (text.isEmpty()) return text;
    // The first code point, which may be a surrogate pair, in title case: for scripts without
    // capitals at the start of a name (Georgian), that leaves it as it is.
    const bool pair = text.at(0).isHighSurrogate() && text.size() > 1;
    const char32_t first =
        pair ? QChar::surrogateToUcs4(text.at(0), text.at(1)) : char32_t(text.at(0).unicode());
    return QString::fromUcs4(std::array{QChar::toTitleCase(first)}.data(), 1) +
           text.mid(pair ? 2 : 1);
}

/// The name in the language itself, or empty when the locale data does not know the tag.
QString nativeName(const QString& tag) {
    const QStringList parts = tag.split(u'-');
    if (parts.size() > 2) return {};
    const QLocale::Language language = QLocale::codeToLanguage(parts[0]);
    if (language == QLocale::AnyLanguage || language == QLocale::C) return {};
    const QLocale languageLocale(language);
    // Without data for a language, QLocale falls back to the default locale ("grc" would be
    // named "American English" on an en_US desktop): its names do not belong to this tag.
    if (languageLocale.language() != language) return {};
    const QString languageName = languageLocale.nativeLanguageName();
    if (parts.size() == 1) return raisedFirst(languageName);
    const QLocale::Territory territory = QLocale::codeToTerritory(parts[1]);
    if (territory == QLocale::AnyTerritory) return {};
    const QLocale locale(language, territory);
    // The same for the pair.
    if (locale.language() != language || locale.territory() != territory) return {};
    // A regional form with a name of its own ("British English"), or the language's main
    // region, needs no more; otherwise the region is named.
    const QString name = raisedFirst(locale.nativeLanguageName());
    if (locale.nativeLanguageName() != languageName || languageLocale.territory() == territory)
        return name;
    return QStringLiteral("%1 (%2)").arg(name, locale.nativeTerritoryName());
}

using UlocDisplayPart = int32_t (*)(const char*, const char*, UChar*, int32_t, UErrorCode*);

/// A part of ICU's display name of locale in displayLocale; empty where ICU has no name and
/// would give back the code.
QString icuName(UlocDisplayPart part, const QByteArray& locale, const QByteArray& displayLocale) {
    UChar buffer[128];
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length = part(locale.constData(), displayLocale.constData(), buffer,
                                int32_t(std::size(buffer)), &status);
    if (U_FAILURE(status) || status == U_USING_DEFAULT_WARNING || length <= 0) return {};
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(buffer),
                              std::min<qsizetype>(length, std::size(buffer)));
}

QByteArray icuLocale(const QString& tag) {
    char locale[ULOC_FULLNAME_CAPACITY] = {};
    UErrorCode status = U_ZERO_ERROR;
    uloc_forLanguageTag(tag.toLatin1().constData(), locale, sizeof locale, nullptr, &status);
    return U_FAILURE(status) ? QByteArray() : QByteArray(locale);
}

}  // namespace

QString displayName(const QString& tag, const QString& voiceName) {
    const QString name = nativeName(LanguageTag::normalised(tag));
    return name.isEmpty() ? ownName(tag, voiceName) : QStringLiteral("%1 (%2)").arg(name, tag);
}

QString ownName(const QString& tag, const QString& voiceName) {
    const QString name = QString(voiceName).replace(u'_', u' ').trimmed();
    if (name.isEmpty()) return tag;
    return QStringLiteral("%1 (%2)").arg(name, tag);
}

QStringList namesIn(const QString& tag, const QStringList& languages) {
    const QByteArray locale = icuLocale(tag);
    if (locale.isEmpty()) return {};
    QStringList names;
    for (const QString& language : languages) {
        const QByteArray display = icuLocale(language);
        if (display.isEmpty()) continue;
        QString name = icuName(uloc_getDisplayLanguage, locale, display);
        if (name.isEmpty()) continue;
        if (const QString region = icuName(uloc_getDisplayCountry, locale, display);
            !region.isEmpty())
            name = QStringLiteral("%1 (%2)").arg(name, region);
        if (!names.contains(name)) names.append(name);
    }
    return names;
}

QString variantName(const QString& name) {
    QString readable = name;
    readable.replace(u'_', u' ');
    qsizetype digits = readable.size();
    while (digits > 0 && readable.at(digits - 1).isDigit()) --digits;
    if (digits > 0 && digits < readable.size() && readable.at(digits - 1).isLetter())
        readable.insert(digits, u' ');
    return raisedFirst(readable);
}

}  // namespace LanguageNames
