/*
 * Turns a model's learned counts into lines of text and adds such lines back to a model. Reading
 * handles each line by itself, so a damaged one costs only its own count. Counts are added to
 * those the model already holds: reading the same bytes twice doubles them.
 */
#include "prediction/ModelFile.h"

#include <QStringDecoder>
#include <QStringList>
#include <limits>

#include "prediction/LanguageModel.h"

namespace ModelFile {

namespace {

constexpr QByteArrayView kHeader = "parlevo-prediction\t1";

// Decimal digits only, no sign or spaces, 1 to 2^32 - 1.
bool parseCount(QByteArrayView text, std::uint32_t& count) {
    // Ten digits hold the largest count and cannot overflow the 64-bit value; 4294967296 also has
    // ten and is refused by the range check below.
    if (text.isEmpty() || text.size() > 10) return false;
    std::uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + std::uint64_t(c - '0');
    }
    if (value == 0 || value > std::numeric_limits<std::uint32_t>::max()) return false;
    count = std::uint32_t(value);
    return true;
}

bool readLine(QByteArrayView line, LanguageModel& model) {
    const qsizetype tab = line.indexOf('\t');
    if (tab < 0) return false;
    std::uint32_t count = 0;
    if (!parseCount(line.first(tab), count)) return false;
    // Stateless makes a UTF-8 sequence cut off at the line's end an error.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString words = decoder(line.sliced(tab + 1));
    if (decoder.hasError()) return false;
    return model.addCount(words.split(u'\t'), count);
}

}  // namespace

QByteArray write(const LanguageModel& model) {
    QByteArray bytes =
        "# Parlevo Text Reader: the words learned for word prediction.\n"
        "# count<TAB>word, or two or three words in a row; <s> is a sentence's start.\n";
    bytes += kHeader;
    bytes += '\n';
    model.forEachCount([&bytes](const QStringList& words, std::uint32_t count) {
        bytes += QByteArray::number(count);
        for (const QString& word : words) {
            bytes += '\t';
            bytes += word.toUtf8();
        }
        bytes += '\n';
    });
    return bytes;
}

ReadReport read(QByteArrayView bytes, LanguageModel& model) {
    ReadReport report;
    int number = 0;
    qsizetype start = 0;
    while (start < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', start);
        if (end < 0) end = bytes.size();
        QByteArrayView line = bytes.sliced(start, end - start);
        start = end + 1;
        // Comments and empty lines count too, so firstSkipped is the line's place in the whole
        // file.
        ++number;
        if (line.endsWith('\r')) line.chop(1);
        // A header with another version is not equal to kHeader, fails in parseCount and is
        // reported as skipped; the lines after it are still read.
        if (line.isEmpty() || line.startsWith('#') || line == kHeader) continue;
        if (readLine(line, model)) {
            ++report.counts;
        } else if (report.skipped++ == 0) {
            report.firstSkipped = number;
        }
    }
    return report;
}

}  // namespace ModelFile
