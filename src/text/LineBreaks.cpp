#include "text/LineBreaks.h"

#include <cstring>

namespace LineBreaks {

void normaliseToLf(QString& text) {
    qsizetype cr = text.indexOf(u'\r');
    if (cr < 0) return;
    // Whole runs between two CRs move at once; the search for the next CR is vectorised.
    char16_t* data = reinterpret_cast<char16_t*>(text.data());
    const QStringView view(data, text.size());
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

QString withCrLf(QStringView text) {
    QString result;
    result.reserve(lengthWithCrLf(text));
    forEachLine(
        text, [&](QStringView line) { result.append(line); }, [&] { result.append(u"\r\n"); });
    return result;
}

}  // namespace LineBreaks
