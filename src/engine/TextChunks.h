#pragma once

#include <QString>
#include <QStringView>
#include <vector>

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
/// UTF-16 offsets in the whole text.
class ChunkPositions {
public:
    ChunkPositions(QStringView chunk, qsizetype chunkStart);
    /// The offset in the whole text; positions past the chunk map to its end.
    qsizetype offsetOf(int characterPosition) const;

private:
    qsizetype start;
    qsizetype length;
    std::vector<qsizetype> codePointOffsets;  // empty when every code point is one unit
};
