#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

class QIODevice;

/// Where a chapter starts in an audio file.
struct ChapterMark {
    QString title;
    double seconds = 0;

    friend bool operator==(const ChapterMark&, const ChapterMark&) = default;
};

/// The Vorbis comments that mark chapters, the convention players read: CHAPTER001=00:01:02.500
/// and CHAPTER001NAME=Title, numbered from 001 in the order given.
QList<QByteArray> chapterComments(const QList<ChapterMark>& marks);

/// Copies an Ogg Vorbis or Ogg Opus file of one stream from `in` to `out`, with `comments`
/// ("KEY=value", UTF-8) added to its comment header. libogg reads the pages and makes the header
/// pages anew; the audio pages are copied as they are, renumbered when the headers take a
/// different number of pages. Returns an empty string on success, else why it failed.
QString copyOggWithComments(QIODevice& in, QIODevice& out, const QList<QByteArray>& comments);
