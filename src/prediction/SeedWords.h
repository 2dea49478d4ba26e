#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <cstdint>

// The starting vocabulary of a language: a word list Debian installs (wamerican, wngerman and
// the like in /usr/share/dict, or a hunspell dictionary in /usr/share/hunspell), found when
// asked. Nothing is downloaded; a language without a list starts empty.
namespace SeedWords {

/// The files that could hold the words of language ("en", "de-AT"), best first.
QStringList candidates(const QString& language);

/// The words of a file: one a line, a hunspell dictionary's count line and affix flags
/// ("word/AB") taken off, its encoding as its .aff file names it. Possessives of names
/// ("Kay's") are left out.
QStringList readList(const QString& path);

/// The words of the first of candidates(language) that is installed; empty when none is.
QStringList load(const QString& language);

/// How often words of language are used (form, count), from the program's resource
/// (src/prediction/seed/<language>.tsv); empty for a language without one.
QHash<QString, std::uint32_t> frequencies(const QString& language);

/// The counts of a frequency file: "word<TAB>count" a line, '#' starting a comment line.
QHash<QString, std::uint32_t> readFrequencies(const QByteArray& text);

}  // namespace SeedWords
