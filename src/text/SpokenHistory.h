#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QList>
#include <QString>

/// One utterance of the history: what was said and when.
struct SpokenEntry {
    QDateTime when;  // UTC
    QString text;
    friend bool operator==(const SpokenEntry&, const SpokenEntry&) = default;
};

/// The utterances said from the phrase pages and with Speak, newest first, at most
/// MaxEntries. Plain data: the window shows it, HistoryFileQueue keeps it in a file.
class SpokenHistory {
public:
    static constexpr qsizetype MaxEntries = 1000;

    const QList<SpokenEntry>& entries() const { return list; }
    bool isEmpty() const { return list.isEmpty(); }

    /// Adds text as the newest entry; the same text as the newest only takes the newer time.
    /// The oldest entries past MaxEntries are dropped. Blank text is not kept.
    void record(const QString& text, const QDateTime& when);
    /// Takes the entry at index out, so that speaking it again records it as the newest.
    SpokenEntry take(qsizetype index);
    /// Entries loaded from the file go below those already said in this run.
    void appendOlder(const QList<SpokenEntry>& older);
    void clear() { list.clear(); }

private:
    QList<SpokenEntry> list;
};

/// The history file: UTF-8, one entry a line, oldest first, each line the time in ISO 8601
/// UTC ("2026-12-16T14:05:09Z"), a tab, and the text with its backslashes, tabs, line feeds and
/// carriage returns written as \\, \t, \n and \r. Lines end with a line feed.
namespace HistoryFile {

/// The entries of the file's bytes, newest first (at most SpokenHistory::MaxEntries, the
/// newest kept). A damaged line (no tab, a bad time, a bad escape, text that is not UTF-8 or
/// blank) is skipped and counted in skipped.
QList<SpokenEntry> parse(QByteArrayView bytes, int* skipped = nullptr);
/// The file's bytes for entries given newest first.
QByteArray format(const QList<SpokenEntry>& entries);

/// Reads the file at path; a missing file is an empty history. Returns the system's reason
/// when it cannot be read.
QString read(const QString& path, QList<SpokenEntry>& entries, int* skipped = nullptr);
/// Replaces the file at path with entries, readable and writable by the user only (0600),
/// atomically (a new file renamed over the old), making its folder when missing (0700).
/// Returns the reason when it fails; the old file is then whole.
QString write(const QString& path, const QList<SpokenEntry>& entries);
/// Removes the file; a missing file is no failure.
QString remove(const QString& path);

}  // namespace HistoryFile
