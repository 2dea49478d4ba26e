#pragma once

#include <QCoreApplication>
#include <QList>
#include <QString>

#include "documents/Document.h"

/// One file of a document saved chapter by chapter: its part of the text and its name.
struct ChapterFile {
    QString title;        // the chapter's own title, for the file's tags
    QString fileName;     // "01 First Chapter.mp3"
    qsizetype start = 0;  // the part of the text it holds
    qsizetype end = 0;
};

/// How "Save Speech As" splits a document into files, one per chapter.
class ChapterFiles {
    Q_DECLARE_TR_FUNCTIONS(ChapterFiles)
public:
    /// The chapters that start a file: those of the highest level that has two or more
    /// (a document with one title over its chapters is split at the chapters), with the
    /// levels above it; sorted, one per position.
    static QList<DocumentChapter> splitPoints(QList<DocumentChapter> chapters);

    /// The files of a text of textLength characters split at chapters (from splitPoints,
    /// positions in that text): text before the first chapter goes into the first file.
    static QList<ChapterFile> files(const QList<DocumentChapter>& chapters, qsizetype textLength,
                                    const QString& suffix);

    /// "07 Title.suffix": numbered with two digits (three from 100 files on), the title made
    /// safe for file systems (no '/', NUL or other characters FAT forbids, no control
    /// characters, no leading dots, trimmed, at most 200 bytes); "Chapter 7" when nothing is
    /// left of it. The numbers keep the names of a set apart.
    static QString fileName(int number, int count, const QString& title, const QString& suffix);

    /// Offsets in a text with '\n' line breaks, for the same text with CR LF ones.
    static QList<DocumentChapter> withCrLf(QList<DocumentChapter> chapters,
                                           const QString& plainText);
};
