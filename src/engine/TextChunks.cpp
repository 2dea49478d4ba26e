#include "engine/TextChunks.h"

#include <algorithm>

namespace {

bool isLineBreak(QChar c) {
    return c == u'\n' || c == u'\r' || c == QChar(0x2029);
}

bool endsSentence(QChar c) {
    return c == u'.' || c == u'!' || c == u'?' || c == u'\x2026';
}

/// The end of the first paragraph break (a line break, blank space, another line break).
qsizetype paragraphBreakEnd(QStringView text, qsizetype from, qsizetype limit) {
    for (qsizetype i = from; i < limit; ++i) {
        if (text[i] != u'\n' && text[i] != QChar(0x2029)) continue;
        qsizetype j = i + 1;
        while (j < text.size() && text[j].isSpace() && !isLineBreak(text[j])) ++j;
        if (j < text.size() && isLineBreak(text[j])) {
            while (j < text.size() && text[j].isSpace()) ++j;
            return j;
        }
    }
    return -1;
}

}  // namespace

qsizetype nextChunkEnd(QStringView text, qsizetype from, qsizetype maxLength) {
    const qsizetype size = text.size();
    if (size - from <= maxLength) {
        const qsizetype paragraph = paragraphBreakEnd(text, from, size);
        return paragraph > 0 && paragraph < size ? paragraph : size;
    }
    const qsizetype limit = from + maxLength;
    if (const qsizetype paragraph = paragraphBreakEnd(text, from, limit); paragraph > 0)
        return paragraph;
    // The last sentence end in the window, then the last blank, then a hard cut.
    for (qsizetype i = limit - 1; i > from; --i)
        if (text[i].isSpace() && endsSentence(text[i - 1])) return i + 1;
    for (qsizetype i = limit - 1; i > from; --i)
        if (text[i].isSpace()) return i + 1;
    return text[limit - 1].isHighSurrogate() ? limit - 1 : limit;
}

qsizetype paragraphEnd(QStringView text, qsizetype from) {
    const qsizetype size = text.size();
    qsizetype i = from;
    while (i < size) {
        if (!isLineBreak(text[i])) {
            ++i;
            continue;
        }
        // The line's last visible character: does it end a sentence (or a heading, a list item
        // ending with a colon)?
        qsizetype last = i;
        while (last > from && text[last - 1].isSpace()) --last;
        const bool lineEnds = last == from || endsSentence(text[last - 1]) ||
                              text[last - 1] == u':' || text[last - 1] == u'"' ||
                              text[last - 1] == u')' || text[last - 1] == QChar(0x00BB) ||
                              text[last - 1] == QChar(0x201D);
        qsizetype next = i + 1;
        if (text[i] == u'\r' && next < size && text[next] == u'\n') ++next;
        // A blank line, the text's end or a finished line end the paragraph.
        qsizetype probe = next;
        while (probe < size && text[probe].isSpace() && !isLineBreak(text[probe])) ++probe;
        if (lineEnds || probe >= size || isLineBreak(text[probe])) {
            while (next < size && text[next].isSpace()) ++next;
            return next;
        }
        i = next;
    }
    return size;
}

qsizetype sentenceLength(QStringView text, qsizetype from, qsizetype end) {
    end = std::min(end, text.size());
    for (qsizetype i = from; i < end; ++i) {
        if (!endsSentence(text[i])) continue;
        qsizetype j = i + 1;
        while (j < end && (endsSentence(text[j]) || text[j] == u'"' || text[j] == u')')) ++j;
        if (j == end || text[j].isSpace()) return j - from;
    }
    qsizetype last = end;
    while (last > from && text[last - 1].isSpace()) --last;
    return last - from;
}

ChunkPositions::ChunkPositions(QStringView chunk, qsizetype chunkStart)
    : start(chunkStart), length(chunk.size()) {
    const bool hasSurrogates =
        std::any_of(chunk.begin(), chunk.end(), [](QChar c) { return c.isSurrogate(); });
    if (!hasSurrogates) return;
    for (qsizetype i = 0; i < chunk.size(); ++i) {
        codePointOffsets.push_back(i);
        if (chunk[i].isHighSurrogate() && i + 1 < chunk.size() && chunk[i + 1].isLowSurrogate())
            ++i;
    }
}

qsizetype ChunkPositions::offsetOf(int characterPosition) const {
    const qsizetype index = std::max(characterPosition - 1, 0);
    if (codePointOffsets.empty()) return start + std::min(index, length);
    if (index >= qsizetype(codePointOffsets.size())) return start + length;
    return start + codePointOffsets[size_t(index)];
}
