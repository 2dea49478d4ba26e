/*
 * Cuts a long UTF-16 text into pieces for espeak-ng and turns the character positions it reports
 * back into offsets in that text. nextChunkEnd picks where a piece stops, and prepareChunk makes
 * its UTF-8, flags and ChunkPositions. offsetOf and endOffsetOf then work in two steps: unitOf
 * goes from position to UTF-16 unit of the spoken text, writtenOf from there to the written text.
 * The functions share no state, and a ChunkPositions keeps offsets only, not a view of the text.
 */
#include "engine/TextChunks.h"

#include <espeak-ng/speak_lib.h>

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
        // \r never starts a break, or a single \r\n would pass for a blank line. In \r\n\r\n the
        // first \n starts the break and the second \r confirms it.
        if (text[i] != u'\n' && text[i] != QChar(0x2029)) continue;
        qsizetype j = i + 1;
        while (j < text.size() && text[j].isSpace() && !isLineBreak(text[j])) ++j;
        // The blank space is followed to the end of the text, not to limit, so the result can lie
        // beyond limit.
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
    // Even a rest that fits is cut at its first paragraph break.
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
    // The blank stays with the chunk it ends. With maxLength 10, "Hi. Yes, no one" is cut at 4 by
    // the sentence loop above; without the full stop, this loop would cut after the comma's blank.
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
        // last == from means that only blank space came before this break, which also counts as
        // finished.
        const bool lineEnds = last == from || endsSentence(text[last - 1]) ||
                              text[last - 1] == u':' || text[last - 1] == u'"' ||
                              text[last - 1] == u')' || text[last - 1] == QChar(0x00BB) ||
                              text[last - 1] == QChar(0x201D);
        qsizetype next = i + 1;
        // \r\n is one break; taken singly, its \n would look like a blank line and end a wrapped
        // paragraph.
        if (text[i] == u'\r' && next < size && text[next] == u'\n') ++next;
        // A blank line, the text's end or a finished line end the paragraph.
        qsizetype probe = next;
        while (probe < size && text[probe].isSpace() && !isLineBreak(text[probe])) ++probe;
        if (lineEnds || probe >= size || isLineBreak(text[probe])) {
            while (next < size && text[next].isSpace()) ++next;
            return next;
        }
        // The line goes on: in "one\ntwo.\nThree" the first break is passed over and the second
        // ends the paragraph at 9.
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
        // Punctuation inside a word or number does not count: "Pi is 3.14. Yes" gives 11, not 8.
        if (j == end || text[j].isSpace()) return j - from;
    }
    qsizetype last = end;
    while (last > from && text[last - 1].isSpace()) --last;
    return last - from;
}

ChunkPositions::ChunkPositions(QStringView chunk, qsizetype chunkStart)
    : ChunkPositions(chunk, chunkStart, chunk.size(), {}) {}

ChunkPositions::ChunkPositions(QStringView spoken, qsizetype chunkStart, qsizetype written,
                               std::vector<SpokenText::Span> replaced)
    : start(chunkStart), length(spoken.size()), writtenLength(written), spans(std::move(replaced)) {
    const bool hasSurrogates =
        std::any_of(spoken.begin(), spoken.end(), [](QChar c) { return c.isSurrogate(); });
    if (!hasSurrogates) return;
    // One entry per code point, holding its first unit: a, an emoji and b give 0, 1, 3. An
    // unpaired surrogate counts as one code point.
    for (qsizetype i = 0; i < spoken.size(); ++i) {
        codePointOffsets.push_back(i);
        if (spoken[i].isHighSurrogate() && i + 1 < spoken.size() && spoken[i + 1].isLowSurrogate())
            ++i;
    }
}

qsizetype ChunkPositions::unitOf(int characterPosition) const {
    // Position 0 or below maps to the start of the chunk.
    const qsizetype index = std::max(characterPosition - 1, 0);
    if (codePointOffsets.empty()) return std::min(index, length);
    if (index >= qsizetype(codePointOffsets.size())) return length;
    return codePointOffsets[size_t(index)];
}

// The search needs spans ordered by spokenStart. If "Dr. X" is spoken as "Doctor X", the span is
// spoken 0 to 6, written 0 to 3: a start at unit 2 gives 0, an end at 6 gives 3, and X at unit 7
// gives 7 - 6 + 3 = 4, each plus start.
qsizetype ChunkPositions::writtenOf(qsizetype unit, bool atEnd) const {
    if (spans.empty()) return start + std::min(unit, writtenLength);
    // The last span that starts before the unit (at it, for a start).
    auto after = std::upper_bound(spans.begin(), spans.end(), unit,
                                  [atEnd](qsizetype u, const SpokenText::Span& span) {
                                      return atEnd ? u <= span.spokenStart : u < span.spokenStart;
                                  });
    if (after == spans.begin()) return start + std::min(unit, writtenLength);
    const SpokenText::Span& span = *(after - 1);
    qsizetype written;
    if (atEnd ? unit <= span.spokenEnd : unit < span.spokenEnd)
        written = atEnd ? span.writtenEnd : span.writtenStart;
    else
        written = unit - span.spokenEnd + span.writtenEnd;
    return start + std::clamp<qsizetype>(written, 0, writtenLength);
}

qsizetype ChunkPositions::offsetOf(int characterPosition) const {
    return writtenOf(unitOf(characterPosition), false);
}

qsizetype ChunkPositions::endOffsetOf(int characterPosition) const {
    return writtenOf(unitOf(characterPosition), true);
}

PreparedChunk prepareChunk(QStringView text, qsizetype from, qsizetype end,
                           const PronunciationMatcher* pronunciations, const QString& language) {
    const QStringView chunk = text.mid(from, end - from);
    // Chunks but the last end with the pause that a sentence end gets.
    const unsigned pause = end < text.size() ? espeakENDPAUSE : 0;
    if (!pronunciations || pronunciations->isEmpty())
        return {chunk.toUtf8(), espeakCHARS_UTF8 | pause, ChunkPositions(chunk, from)};
    SpokenText spoken = pronunciations->apply(chunk, language);
    const unsigned phonemes = spoken.phonemes ? espeakPHONEMES : 0;
    // Only the spans are moved out; spoken.text must stay intact for the conversion below.
    ChunkPositions positions(spoken.text, from, chunk.size(), std::move(spoken.spans));
    return {spoken.text.toUtf8(), espeakCHARS_UTF8 | pause | phonemes, std::move(positions)};
}
