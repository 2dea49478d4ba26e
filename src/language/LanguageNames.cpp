#include "language/LanguageNames.h"

#include <QLocale>
#include <QStringList>

#include "language/LanguageTag.h"

namespace LanguageNames {
namespace {

QString raisedFirst(const QString& text, const QLocale& locale) {
    if (text.isEmpty()) return text;
    // The first code point, which may be a surrogate pair.
    const qsizetype length = text.at(0).isHighSurrogate() && text.size() > 1 ? 2 : 1;
    return locale.toUpper(text.left(length)) + text.mid(length);
}

/// The name in the language itself, or empty when the locale data does not know the tag.
QString nativeName(const QString& tag) {
    const QStringList parts = tag.split(u'-');
    if (parts.size() > 2) return {};
    const QLocale::Language language = QLocale::codeToLanguage(parts[0]);
    if (language == QLocale::AnyLanguage || language == QLocale::C) return {};
    const QLocale languageLocale(language);
    const QString languageName = languageLocale.nativeLanguageName();
    if (parts.size() == 1) return raisedFirst(languageName, languageLocale);
    const QLocale::Territory territory = QLocale::codeToTerritory(parts[1]);
    if (territory == QLocale::AnyTerritory) return {};
    const QLocale locale(language, territory);
    // Without data for the pair, QLocale falls back to another locale: then its names do not
    // belong to this tag.
    if (locale.language() != language || locale.territory() != territory) return {};
    // A regional form with a name of its own ("British English"), or the language's main
    // region, needs no more; otherwise the region is named.
    const QString name = raisedFirst(locale.nativeLanguageName(), locale);
    if (locale.nativeLanguageName() != languageName || languageLocale.territory() == territory)
        return name;
    return QStringLiteral("%1 (%2)").arg(name, locale.nativeTerritoryName());
}

}  // namespace

QString displayName(const QString& tag, const QString& voiceName) {
    QString name = nativeName(LanguageTag::normalised(tag));
    if (name.isEmpty()) name = QString(voiceName).replace(u'_', u' ');
    if (name.isEmpty()) return tag;
    return QStringLiteral("%1 (%2)").arg(name, tag);
}

QString variantName(const QString& name) {
    QString readable = name;
    readable.replace(u'_', u' ');
    qsizetype digits = readable.size();
    while (digits > 0 && readable.at(digits - 1).isDigit()) --digits;
    if (digits > 0 && digits < readable.size() && readable.at(digits - 1).isLetter())
        readable.insert(digits, u' ');
    return raisedFirst(readable, QLocale::c());
}

}  // namespace LanguageNames
