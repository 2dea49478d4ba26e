// A 50 MB text file: TextFileCodec::readFile against a bare read and UTF-8 decode, and
// writeFile against writing the same bytes with QSaveFile (goal: at most 2x).
#include <QCoreApplication>
#include <QFile>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QTemporaryDir>

#include "TextBench.h"
#include "text/TextFileCodec.h"

namespace {

// Compares the codec with plain Qt file calls on two generated texts, one with LF and one with CR
// LF breaks. Each pass writes its text, times both ways of reading by turns, then keeps one
// document from the codec, which gives the memory figure and is the input for encoding and saving.
// A ratio is codec time over bare time, so 30 ms against 20 ms gives 1.50.
constexpr qsizetype kFileBytes = 50 * 1000 * 1000;
constexpr int kRuns = 9;

// Prose-like lines of about 70 bytes, a few accented words among them.
QByteArray makeText(const char* lineBreak) {
    static const char* const words[] = {"the",  "reader", "speaks", "every", "line",  "of",
                                        "this", "long",   "text",   "aloud", "café",  "naïve",
                                        "and",  "then",   "stops",  "when",  "asked", "Größe"};
    // The same seed for both line breaks draws the same words in the same order; the CR LF text
    // just reaches the size limit a few words sooner.
    QRandomGenerator random(7);
    QByteArray text;
    text.reserve(kFileBytes + 100);
    qsizetype lineStart = 0;
    while (text.size() < kFileBytes) {
        text.append(words[random.bounded(int(std::size(words)))]);
        // Tested after a word and before its separator, in bytes: a word ending at byte 70 still
        // gets a space, and "of" then ends the line at 73. Broken lines thus have no trailing
        // space.
        if (text.size() - lineStart > 70) {
            text.append(lineBreak);
            lineStart = text.size();
        } else {
            text.append(' ');
        }
    }
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    TextBench::Report report(app.arguments().contains(QStringLiteral("--json")));
    QTemporaryDir folder;

    for (const auto& [name, lineBreak] : {std::pair{"lf", "\n"}, std::pair{"crlf", "\r\n"}}) {
        const QString path = folder.filePath(QStringLiteral("text-%1.txt").arg(name));
        writeWholeFile(path, makeText(lineBreak));
        const QString prefix = QString::fromLatin1(name) + u'_';
        // Returns a temporary, so constData() on it is valid only within the same add call; a
        // pointer kept longer would dangle.
        const auto key = [&](const char* what) {
            return (prefix + QLatin1String(what)).toLatin1();
        };
        report.add(key("file_mib").constData(), TextBench::mib(QFile(path).size()), "MiB");

        const auto [bare, codec] = TextBench::medianMsByTurns(
            kRuns,
            [&] {
                QFile file(path);
                file.open(QIODevice::ReadOnly);
                const QString text = QString::fromUtf8(file.readAll());
            },
            [&] { TextFileCodec::readFile(path); });
        report.add(key("read_bare_ms").constData(), bare, "ms",
                   QStringLiteral("QFile::readAll + QString::fromUtf8"));
        report.add(key("read_codec_ms").constData(), codec, "ms",
                   QStringLiteral("TextFileCodec::readFile"));
        report.add(key("read_ratio").constData(), codec / bare, "x");

        const qint64 before = TextBench::residentBytes();
        const TextDocument document = TextFileCodec::readFile(path);
        report.add(key("document_resident_mib").constData(),
                   TextBench::mib(TextBench::residentBytes() - before), "MiB",
                   QStringLiteral("the text held after reading"));

        const QString target = folder.filePath(QStringLiteral("saved-%1.txt").arg(name));
        const double encodeOnly = TextBench::medianMs(
            kRuns, [&] { TextFileCodec::encode(document.text, document.encoding); });
        // Encoded once outside the timers, so the bare save pays for writing alone, while the
        // codec's save starts from the text.
        const QByteArray bytes = TextFileCodec::encode(document.text, document.encoding);
        const auto [bareSave, codecSave] = TextBench::medianMsByTurns(
            kRuns,
            [&] {
                QSaveFile file(target);
                file.open(QIODevice::WriteOnly);
                file.write(bytes);
                // QSaveFile writes to a temporary file; the target is replaced only here, so the
                // commit belongs in the timed work.
                file.commit();
            },
            [&] { TextFileCodec::writeFile(target, document.text, document.encoding); });
        report.add(key("encode_ms").constData(), encodeOnly, "ms",
                   QStringLiteral("TextFileCodec::encode, CR LF breaks"));
        report.add(key("save_bare_ms").constData(), bareSave, "ms",
                   QStringLiteral("QSaveFile of the encoded bytes"));
        report.add(key("save_codec_ms").constData(), codecSave, "ms",
                   QStringLiteral("TextFileCodec::writeFile"));
        // The goal is only printed: a higher ratio does not change the exit code.
        report.add(key("save_ratio").constData(), codecSave / bareSave, "x",
                   QStringLiteral("goal: at most 2"));
        QFile::remove(target);
    }
    report.print();
    return 0;
}
