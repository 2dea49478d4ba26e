#pragma once

#include <QString>

namespace LanguageNames {

/// How a voice's language is shown to people: in the language itself, with its region, then
/// the tag: "Deutsch (de)", "português (Brasil) (pt-br)" with the first letter raised. Where
/// the tag says more than a language and a region ("en-gb-scotland"), or the language is one
/// the system's locale data does not know, the voice's own name stands instead:
/// "English (Scotland) (en-gb-scotland)".
QString displayName(const QString& tag, const QString& voiceName);

/// A variant's name as people read it: "female2" → "Female 2", "klatt" → "Klatt".
QString variantName(const QString& name);

}  // namespace LanguageNames
