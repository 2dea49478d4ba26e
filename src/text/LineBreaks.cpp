/*
 * Converts line breaks in both directions: one function folds CR LF and CR into LF inside the
 * string, the others widen a separator to CR LF in encoded bytes, during encoding or in UTF-16
 * text. Folding never lengthens the text, so it runs front to back in the same buffer. Widening
 * does, so the breaks are counted before the space is set.
 */
#include "text/LineBreaks.h"

#include <algorithm>
#include <cstring>

namespace LineBreaks {

void normaliseToLf(QString& text) {
    qsizetype cr = text.indexOf(u'\r');
    if (cr < 0) return;
    // Whole runs between two CRs move at once; the search for the next CR is vectorised.
    char16_t* data = reinterpret_cast<char16_t*>(text.data());
    const QStringView view(data, text.size());
    // The write position never passes the read position, as a break takes one or two units and
    // leaves one: in "a\r\nb" the LF goes to index 1, "b" moves from 3 to 2, and the length
    // becomes 3.
    qsizetype out = cr;
    while (cr >= 0) {
        data[out++] = u'\n';
        qsizetype runStart = cr + 1;
        if (runStart < view.size() && data[runStart] == u'\n') ++runStart;
        const qsizetype next = view.indexOf(u'\r', runStart);
        const qsizetype runEnd = next < 0 ? view.size() : next;
        std::memmove(data + out, data + runStart, size_t(runEnd - runStart) * sizeof(char16_t));
        out += runEnd - runStart;
        cr = next;
    }
    text.truncate(out);
}

void expandLfToCrLf(QByteArray& bytes, qsizetype from) {
    qsizetype count = 0;
    for (const char *at = bytes.constData() + from, *end = bytes.constEnd();
         (at = static_cast<const char*>(std::memchr(at, '\n', end - at))); ++at)
        ++count;
    if (count == 0) return;

    // From the back, so each byte moves once and no second buffer is needed.
    qsizetype source = bytes.size();
    bytes.resize(source + count);
    // Taken only after the resize, which may move the buffer. For "a\nb" the size grows from 3 to
    // 4: "b" moves to index 3, LF goes to 2 and CR to 1. What stands before the first LF is then
    // already in place.
    char* data = bytes.data();
    qsizetype target = bytes.size();
    while (count > 0) {
        const char* lf = static_cast<const char*>(memrchr(data + from, '\n', source - from));
        const qsizetype position = lf - data;
        const qsizetype tail = source - (position + 1);
        target -= tail;
        std::memmove(data + target, data + position + 1, size_t(tail));
        data[--target] = '\n';
        data[--target] = '\r';
        source = position;
        --count;
    }
}

qsizetype lengthWithCrLf(QStringView text) {
    return text.size() + text.count(u'\n');
}

char* appendWithCrLf(QStringEncoder& encoder, char* out, QStringView text) {
    static constexpr char16_t crLf[] = u"\r\n";
    forEachLine(
        text, [&](QStringView line) { out = encoder.appendToBuffer(out, line); },
        [&] { out = encoder.appendToBuffer(out, QStringView(crLf, 2)); });
    return out;
}

QString withCrLf(QStringView text, char16_t separator, char16_t otherSeparator) {
    const char16_t* begin = text.utf16();
    const char16_t* end = begin + text.size();
    const auto isBreak = [=](char16_t c) { return c == separator || c == otherSeparator; };
    const qsizetype breaks = std::count_if(begin, end, isBreak);
    // Each break turns one unit into two, so this size is exact and the copies below fill all of
    // it.
    QString result(text.size() + breaks, Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(result.data());
    // One pass: the runs between breaks are copied whole.
    const char16_t* run = begin;
    for (const char16_t* c = std::find_if(begin, end, isBreak); c != end;
         c = std::find_if(c + 1, end, isBreak)) {
        out = std::copy(run, c, out);
        *out++ = u'\r';
        *out++ = u'\n';
        run = c + 1;
    }
    std::copy(run, end, out);
    return result;
}

}  // namespace LineBreaks
