#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

/// Which language the desktop asks for, and which of the voices at hand speaks it best.
namespace DesktopLanguage {

/// The desktop's preferred language tags ("pt-br", "de"), most preferred first and without
/// repeats: the entries of LANGUAGE, then the locale of messages (the first of LC_ALL,
/// LC_MESSAGES and LANG that is set and not empty). LANGUAGE counts only where gettext honours
/// it: not in the C or POSIX locale, nor when no locale is set. The C locale means "en", and so
/// does an environment that names no language. Never empty.
QStringList preferredTags(const QProcessEnvironment& environment);

/// The voice of `availableVoiceTags` (espeak-ng's tags: "en-gb", "pt-br", "de") that best speaks
/// the first preferred tag any voice speaks. For each tag, in order: the voice of that very tag;
/// then the tag less its last parts ("de-at" → "de", "en-gb-scotland" → "en-gb"); then another
/// voice of its language (see the source for which). When no preferred language has a voice:
/// English chosen the same way, else the first voice. Tags compare without regard to case; the
/// result is spelt as in `availableVoiceTags`, and is empty when that list is.
QString bestVoice(const QStringList& preferredTags, const QStringList& availableVoiceTags);

}  // namespace DesktopLanguage
