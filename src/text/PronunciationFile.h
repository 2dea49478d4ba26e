#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

/// One entry of the pronunciation dictionary: how a written word, name or pattern is said.
struct PronunciationEntry {
    QString written;  // literal text, or a regular expression when regex is set
    QString said;     // plain text, or espeak-ng phonemes as "[[…]]"
    QString language = QStringLiteral("all");  // "all", or a voice language ("en", "de-at")
    bool wholeWord = true;
    bool matchCase = false;
    bool regex = false;

    bool operator==(const PronunciationEntry&) const = default;

    /// True when said is espeak-ng phonemes: "[[" … "]]" with no "]]" inside.
    bool saysPhonemes() const;
    /// Why the entry cannot be used (what is written empty, a regular expression that does
    /// not compile, a language that is no language tag), translated; empty when it can.
    QString problem() const;
};

/// The entries read from a pronunciation file, and the lines that could not be read.
struct PronunciationFileContent {
    QList<PronunciationEntry> entries;
    /// One sentence per damaged line: "Line 7 of "pronunciations.tsv" could not be read: …".
    QStringList damagedLines;
};

// The file: UTF-8 text, one entry per line, its fields separated by tabs (written, said,
// language, flags), "#" comment lines, "\t", "\n", "\r" and "\\" escapes inside fields. The
// header written at the top of every saved file explains it to whoever opens it.
namespace PronunciationFile {

/// The file's name in the user's data folder.
inline constexpr const char* kFileName = "pronunciations.tsv";
/// Where the user's dictionary is kept: in the user's data folder (userDataFolder()).
QString standardPath();

/// Reads the file's bytes; name is how messages call the file.
PronunciationFileContent parse(QByteArrayView bytes, const QString& name);
/// The file's bytes for entries, with the explaining header.
QByteArray format(const QList<PronunciationEntry>& entries);

/// Reads the file at path; a file that does not exist reads as empty. Returns the reason the
/// file could not be read at all, or an empty string.
QString read(const QString& path, PronunciationFileContent& content);
/// Replaces the file at path with entries in one step (FileAccess); returns the reason it
/// failed, or an empty string.
QString write(const QString& path, const QList<PronunciationEntry>& entries);

}  // namespace PronunciationFile
