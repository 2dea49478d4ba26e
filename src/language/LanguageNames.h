#pragma once

#include <QString>
#include <QStringList>

namespace LanguageNames {

/// How a voice's language is shown to people: in the language itself, with its region, then
/// the tag: "Deutsch (de)", "português (Brasil) (pt-br)" with the first letter raised. Where
/// the tag says more than a language and a region ("en-gb-scotland"), or the language is one
/// the system's locale data does not know, the voice's own name stands instead:
/// "English (Scotland) (en-gb-scotland)".
QString displayName(const QString& tag, const QString& voiceName);

/// The voice's own name with the tag, for voices that share a tag and so would share a name:
/// "Chinese (Cantonese, latin as Jyutping) (yue)".
QString ownName(const QString& tag, const QString& voiceName);

/// The language of a tag, with its region, as named in each of `languages` (tags, as
/// DesktopLanguage gives them): "Französisch (Schweiz)" for "fr-ch" in "de". Languages that
/// have no name for it are left out, so the list may be empty.
QStringList namesIn(const QString& tag, const QStringList& languages);

/// A variant's name as people read it: "female2" → "Female 2", "klatt" → "Klatt".
QString variantName(const QString& name);

}  // namespace LanguageNames
