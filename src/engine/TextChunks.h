#pragma once

#include <QString>
#include <QStringView>
#include <vector>

#include "text/PronunciationMatcher.h"

// How a text of any length is fed to espeak-ng: in chunks of whole paragraphs or sentences,
// each converted to UTF-8 only when its turn comes, with event positions mapped back to
// offsets in the caller's UTF-16 text.

/// Where the chunk that starts at `from` ends: after a paragraph break, else after the last
/// sentence (or word) that fits in maxLength characters. Never splits a surrogate pair.
qsizetype nextChunkEnd(QStringView text, qsizetype from, qsizetype maxLength = 2000);

/// Where the paragraph that starts at `from` ends, for choosing its language: after its line
/// break, unless the line stops mid-sentence and the next line goes on (a hard-wrapped
/// paragraph), in which case the paragraph goes on too.
qsizetype paragraphEnd(QStringView text, qsizetype from);

/// Length of the sentence starting at `from`, through its closing punctuation, within [from, end).
qsizetype sentenceLength(QStringView text, qsizetype from, qsizetype end);

/// Maps espeak-ng's character positions in a chunk (1-based, counted in code points) to
/// UTF-16 offsets in the whole text. When the chunk was spoken with the dictionary's
/// replacements, positions go through them too: a position inside a replacement maps to the
/// start of what it replaced (endOffsetOf: to its end), so a word said for "Dr." marks "Dr.".
class ChunkPositions {
public:
    ChunkPositions(QStringView chunk, qsizetype chunkStart);
    /// spoken stands for written chunk text of writtenLength units, through spans.
    ChunkPositions(QStringView spoken, qsizetype chunkStart, qsizetype writtenLength,
                   std::vector<SpokenText::Span> spans);
    /// The offset in the whole text where what starts at the position came from; positions
    /// past the chunk map to its end.
    qsizetype offsetOf(int characterPosition) const;
    /// The same for a position that ends something (a word's end).
    qsizetype endOffsetOf(int characterPosition) const;

private:
    qsizetype unitOf(int characterPosition) const;
    qsizetype writtenOf(qsizetype unit, bool atEnd) const;

    qsizetype start;
    qsizetype length;                         // of the spoken chunk
    qsizetype writtenLength;                  // of the chunk in the whole text
    std::vector<qsizetype> codePointOffsets;  // empty when every code point is one unit
    std::vector<SpokenText::Span> spans;
};

/// A chunk as espeak-ng is given it: its UTF-8 text, the synthesis flags, and how its
/// positions map back to the whole text.
struct PreparedChunk {
    QByteArray utf8;
    unsigned flags;  // espeakCHARS_UTF8, espeakENDPAUSE, and espeakPHONEMES when it has some
    ChunkPositions positions;
};

/// Prepares text[from, end) for synthesis with the dictionary (may be null) for a voice of
/// language. Only the dictionary's replacements may carry phonemes: espeakPHONEMES is set
/// only when one does, and then no "[[" of the text remains.
PreparedChunk prepareChunk(QStringView text, qsizetype from, qsizetype end,
                           const PronunciationMatcher* pronunciations, const QString& language);
