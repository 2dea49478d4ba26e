// A generated EPUB of about 2 MB (40 chapters of prose, deflated): time to the first piece of
// text (goal: under 300 ms), time to the whole text, and the peak of resident memory while
// reading, over what the process held before.
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <vector>

#include "documents/DocumentReader.h"
#include "documents/ZipFixtures.h"
#include "text/TextBench.h"

namespace {

constexpr int kChapters = 40;
// With 40 chapters this makes 7,200 paragraphs of 40 to 119 words each, so the book holds between
// 288,000 and 856,800 words.
constexpr int kParagraphsPerChapter = 180;
constexpr int kRuns = 9;

// Prose-like paragraphs from a vocabulary large enough to compress as books do.
QByteArray paragraph(QRandomGenerator& random) {
    // The vocabulary is built on the first call and shared by later ones. Its own generator with a
    // fixed seed keeps it the same in every run and leaves the caller's random sequence untouched.
    static const QList<QByteArray> words = [] {
        QList<QByteArray> made;
        QRandomGenerator letters(11);
        for (int i = 0; i < 4000; ++i) {
            QByteArray word;
            // bounded(9) yields 0 to 8, so words have 2 to 10 letters.
            const int length = 2 + letters.bounded(9);
            for (int j = 0; j < length; ++j) word += char('a' + letters.bounded(26));
            made << word;
        }
        // Letters outside ASCII take two bytes each in UTF-8, so the decoder meets multi-byte
        // sequences and the text has fewer characters than bytes.
        made << "Grüße"
             << "Köln"
             << "Łódź"
             << "Besançon";
        return made;
    }();
    QByteArray text;
    const int count = 40 + random.bounded(80);
    for (int i = 0; i < count; ++i) {
        text += words[random.bounded(int(words.size()))];
        // The last word gets the full stop; after the others a comma comes about once in twelve.
        // No number is drawn for the last word.
        text += i + 1 == count ? "." : random.bounded(12) == 0 ? ", " : " ";
    }
    return text;
}

QList<ZipFixtures::Entry> book() {
    using namespace ZipFixtures;
    // One generator runs through all chapters, so paragraphs differ from each other while the
    // fixed seed repeats the same book in every run.
    QRandomGenerator random(7);
    QList<QList<QByteArray>> items = {{"nav", "nav.xhtml", "application/xhtml+xml", "nav"}};
    QList<QByteArray> spine;
    QByteArray navItems;
    QList<Entry> chapters;
    for (int c = 1; c <= kChapters; ++c) {
        const QByteArray id = "c" + QByteArray::number(c);
        const QByteArray file = "chapter" + QByteArray::number(c) + ".xhtml";
        items.append({id, file, "application/xhtml+xml"});
        // The spine takes the chapters alone: the nav document is in the manifest but not in the
        // reading order.
        spine << id;
        navItems += "<li><a href=\"" + file + "\">Chapter " + QByteArray::number(c) +
                    "</a><ol><li><a href=\"" + file + "#s2\">Section 2</a></li></ol></li>";
        QByteArray body = "<h1>Chapter " + QByteArray::number(c) + "</h1>";
        for (int p = 0; p < kParagraphsPerChapter; ++p) {
            // Placed before paragraph 91 of 180. The id must stay equal to the "#s2" fragment in
            // the nav links above.
            if (p == kParagraphsPerChapter / 2) body += "<h2 id=\"s2\">Section 2</h2>";
            body += "<p>" + paragraph(random) + "</p>";
        }
        // The manifest and nav name files relative to their own folder, so only the archive entry
        // carries the OEBPS/ prefix.
        chapters.append({QStringLiteral("OEBPS/") + QString::fromLatin1(file), xhtml(body)});
    }
    // The EPUB container format wants the mimetype entry first in the archive, so the order of
    // this list matters.
    QList<Entry> entries = {
        epubMimetype(),
        {QStringLiteral("META-INF/container.xml"), containerXml("OEBPS/content.opf")},
        {QStringLiteral("OEBPS/content.opf"), opfXml("Generated Book", items, spine)},
        {QStringLiteral("OEBPS/nav.xhtml"), navXhtml(navItems)},
    };
    return entries + chapters;
}

struct Timing {
    double firstPieceMs = 0;
    double wholeMs = 0;
    qsizetype characters = 0;
    qsizetype chapters = 0;
};

Timing readOnce(const QString& path) {
    Timing timing;
    DocumentReadRequest request;
    request.path = path;
    const double start = TextBench::nowMs();
    // The lambda refers to locals of this function, and wholeMs is taken right after read(), so
    // both rely on the pieces being delivered before read() returns.
    request.deliver = [&](DocumentPiece piece) {
        // Tested before the count grows. A piece without text leaves the count at 0 and the next
        // one overwrites the time, so the figure belongs to the first piece that carries text.
        if (timing.characters == 0) timing.firstPieceMs = TextBench::nowMs() - start;
        timing.characters += piece.text.size();
        timing.chapters += piece.chapters.size();
    };
    DocumentReader::read(request);
    timing.wholeMs = TextBench::nowMs() - start;
    return timing;
}

// The floor under whole_text_ms: unpacking every chapter and running QXmlStreamReader over it,
// nothing kept.
double unpackAndParseMs(const QString& path) {
    // The clock starts before the archive is opened, so reading its directory counts too.
    const double start = TextBench::nowMs();
    QuaZip zip(path);
    zip.open(QuaZip::mdUnzip);
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        // The suffix also lets nav.xhtml through: 41 of the entries from book() are parsed, not
        // 40.
        if (!zip.getCurrentFileName().endsWith(QStringLiteral(".xhtml"))) continue;
        QuaZipFile file(&zip);
        file.open(QIODevice::ReadOnly);
        QXmlStreamReader xml(&file);
        while (!xml.atEnd()) xml.readNext();
    }
    return TextBench::nowMs() - start;
}

// The highest resident memory of this process since the last reset, in bytes.
qint64 peakResidentBytes() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    // The kernel gives the figure in kB, hence the shift by 10: "VmHWM: 20480 kB" becomes
    // 20,971,520. Without such a line the result is 0.
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ')[0].toLongLong() << 10;
    return 0;
}

void resetPeakResident() {
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    // Writing 5 makes Linux lower the peak to the current resident size. If the file cannot be
    // opened, the peak still covers the process's whole life.
    if (clear.open(QIODevice::WriteOnly)) clear.write("5");
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    TextBench::Report report(app.arguments().contains(QStringLiteral("--json")));
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("book.epub"));
    if (!ZipFixtures::writeZip(path, book())) qFatal("Cannot write %s", qPrintable(path));
    report.add("file_mib", TextBench::mib(QFileInfo(path).size()), "MiB");

    readOnce(path);  // warm: the file in the page cache, Qt's first uses done
    std::vector<double> first, whole, bare;
    Timing timing;
    for (int i = 0; i < kRuns; ++i) {
        timing = readOnce(path);
        first.push_back(timing.firstPieceMs);
        whole.push_back(timing.wholeMs);
        // Taken in turn with the full reads, so a slow spell of the machine touches both medians.
        bare.push_back(unpackAndParseMs(path));
    }
    report.add("text_characters", double(timing.characters), "",
               QStringLiteral("%1 chapters").arg(timing.chapters));
    report.add("first_piece_ms", median(first), "ms", QStringLiteral("goal < 300"));
    report.add("whole_text_ms", median(whole), "ms");
    report.add("unpack_and_parse_ms", median(bare), "ms",
               QStringLiteral("QuaZip and QXmlStreamReader alone"));

    const qint64 before = TextBench::residentBytes();
    // The reset must come after the warm and timed reads and before the measured one, or their
    // peak would count here.
    resetPeakResident();
    {
        QString text;
        DocumentReadRequest request;
        request.path = path;
        // Unlike readOnce(), this keeps the text, so the growth includes the finished string and
        // its reallocations.
        request.deliver = [&](DocumentPiece piece) { text += piece.text; };
        DocumentReader::read(request);
        // Reported inside the block, while text still exists for its size. QString holds two bytes
        // per UTF-16 unit: 3,000,000 units are 6,000,000 bytes, about 5.7 MiB.
        report.add("peak_resident_growth_mib", TextBench::mib(peakResidentBytes() - before), "MiB",
                   QStringLiteral("while reading, the text (%1 MiB) kept")
                       .arg(TextBench::mib(text.size() * 2), 0, 'f', 1));
    }
    report.print();
    return 0;
}
