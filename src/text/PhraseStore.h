#pragma once

#include <QString>
#include <QStringList>

#include "text/LocaleEncoding.h"

/// The user's own phrases in "Own Strings.pctalk": one phrase a line, CR LF, the locale's
/// narrow encoding, kept sorted. Every access resolves the bare name against the process's
/// current folder at that moment. Every failure throws EInOutError with one clear sentence
/// naming the path and the system's reason (but refresh, which returns its write failure);
/// a failed rewrite leaves the old file whole. The store keeps no state between calls, so
/// nothing of an interrupted call is left over, and it knows nothing of widgets: any thread
/// may use it.
class PhraseStore {
public:
    static QString fileName();  // "Own Strings.pctalk"
    explicit PhraseStore(QString path = fileName());
    /// For a locale other than the process's own (tests of other encodings).
    PhraseStore(QString path, LocaleEncoding encoding);
    QString path() const;

    /// Creates the file empty when it does not exist (a link is followed to its target).
    void ensureExists() const;
    /// The file's lines: LF ends a line, CR is dropped wherever it stands, the end of the file
    /// ends the last line; duplicates and empty lines are kept. A line that is not valid in the
    /// locale's encoding is read as Windows-1252, the encoding such files were made in; the
    /// others read the same whatever the other lines hold (a U+FEFF is kept wherever it
    /// stands: the file has no byte-order mark).
    QStringList readLines() const;
    /// Sorts as the phrase list shows them: case-insensitive by the user's locale (QCollator),
    /// empty lines first; phrases equal but for case keep the order of their UTF-16 code units
    /// (so "Apple" comes before "apple").
    static void sortPhrases(QStringList& phrases);
    /// Read, sort, rewrite atomically. What is sorted is the lines as the file will hold them
    /// (a character the locale's encoding cannot hold already '?'), so the file written is in
    /// order and reading it gives the same lines. A file already exactly in that form is not
    /// rewritten. A failed read throws EInOutError; a failed write is returned, not thrown, so
    /// the caller decides what to do with the phrases and the message.
    struct RefreshResult {
        QStringList phrases;  // sorted, as written or as they would have been written
        QString writeError;   // "Cannot write file "<path>". <reason>", empty on success
    };
    RefreshResult refresh() const;
    /// Appends one phrase (line breaks in it become blanks); the file must already exist.
    /// A failed append leaves the file as it was.
    void append(const QString& phrase) const;
    /// Removes the first line equal (case-sensitive) to phrase, and every empty line after it:
    /// once a line has matched, the rest are compared with the empty text, as the phrase input
    /// is emptied by the match. Rewrites the file, sorted as refresh does, only when a line
    /// matched. An empty phrase removes nothing.
    struct RemoveResult {
        bool found = false;
        QStringList written;
    };
    RemoveResult remove(const QString& phrase) const;
    /// Puts replacement (as one line) in place of the first line equal (case-sensitive) to
    /// phrase and rewrites the file sorted, as refresh does. Nothing changes when no line is
    /// phrase, or when another line already holds the replacement (a duplicate).
    struct ReplaceResult {
        bool found = false;
        bool duplicate = false;
        QStringList written;
    };
    ReplaceResult replace(const QString& phrase, const QString& replacement) const;

    /// The phrase as it is stored: each line break (CR LF, CR or LF) becomes one blank.
    static QString asOneLine(QString phrase);

private:
    QString absolutePath() const;
    QStringList readLines(QByteArray& bytes) const;
    QStringList decodeLines(const QByteArray& bytes) const;
    /// The file's bytes for lines: each line and CR LF, in the locale's encoding.
    QByteArray encodeLines(const QStringList& lines) const;
    /// The lines as the file holds them once written and read back, sorted.
    QStringList storedAndSorted(const QStringList& lines) const;
    /// Writes lines, unless current is given and already holds exactly their bytes; returns
    /// the message of a failure, empty on success.
    QString rewrite(const QStringList& lines, const QByteArray* current) const;

    QString filePath;
    LocaleEncoding encoding;
};
