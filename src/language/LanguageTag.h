#pragma once

#include <QString>
#include <QStringView>

/// Language tags as espeak-ng names its voices: lower case, parts joined by '-' ("pt-br",
/// "en-gb-scotland", "de").
namespace LanguageTag {

/// The tag of a locale or language name: "pt_BR.UTF-8@euro" → "pt-br", "de_AT" → "de-at",
/// "en-GB" → "en-gb". Empty for the C and POSIX locales and for text that is no tag.
QString normalised(QStringView localeName);

/// The primary language of a tag: "pt-br" → "pt".
QString primaryLanguage(QStringView tag);

}  // namespace LanguageTag
