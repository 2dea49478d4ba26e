#include "text/LineBreaks.h"

namespace LineBreaks {

void normaliseToLf(QString& text) {
    const qsizetype first = text.indexOf(u'\r');
    if (first < 0) return;
    char16_t* data = reinterpret_cast<char16_t*>(text.data());
    const qsizetype size = text.size();
    qsizetype out = first;
    for (qsizetype i = first; i < size; ++i) {
        const char16_t c = data[i];
        if (c == u'\r') {
            data[out++] = u'\n';
            if (i + 1 < size && data[i + 1] == u'\n') ++i;
        } else {
            data[out++] = c;
        }
    }
    text.truncate(out);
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
