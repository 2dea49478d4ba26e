// Opening documents. PDF: a 1,000-page book written with Qt's PDF writer (a few paragraphs a
// page, a running header with the page number, roman page numbers at the foot): time to the
// first piece, time to the whole text against pdftotext on the same file, and the memory the
// reading takes against the text's size.
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>

#include "documents/DocumentReader.h"
#include "support/PdfBook.h"
#include "text/TextBench.h"

namespace {

int pdfPages = 1000;  // --pages N for a quicker look
constexpr int kRuns = 3;

struct PdfRun {
    double firstPieceMs = 0;
    double wholeMs = 0;
    qint64 peakResidentGrowth = 0;
    qsizetype characters = 0;
    int pieces = 0;
};

PdfRun readPdf(const QString& path) {
    PdfRun run;
    const qint64 before = TextBench::residentBytes();
    qint64 peak = before;
    QString text;
    DocumentReadRequest request;
    request.path = path;
    const double start = TextBench::nowMs();
    request.deliver = [&](DocumentPiece piece) {
        if (run.pieces++ == 0) run.firstPieceMs = TextBench::nowMs() - start;
        text += piece.text;
        peak = std::max(peak, residentBytes());
    };
    DocumentReader::read(request);
    run.wholeMs = TextBench::nowMs() - start;
    peak = std::max(peak, residentBytes());
    run.peakResidentGrowth = peak - before;
    run.characters = text.size();
    return run;
}

void pdftotext(const QString& path, const QString& output) {
    QProcess process;
    process.start(QStringLiteral("pdftotext"),
                  {QStringLiteral("-enc"), QStringLiteral("UTF-8"), path, output});
    if (!process.waitForFinished(-1) || process.exitCode() != 0)
        qFatal("pdftotext failed (it comes with poppler-utils)");
}

void benchPdf(TextBench::Report& report, const QTemporaryDir& folder) {
    const QString path = folder.filePath(QStringLiteral("book.pdf"));
    const double writeStart = TextBench::nowMs();
    PdfBook::write(path, pdfPages);
    report.add("pdf_pages", pdfPages, "",
               QStringLiteral("written in %1 ms").arg(TextBench::nowMs() - writeStart, 0, 'f', 0));
    report.add("pdf_file_mib", TextBench::mib(QFileInfo(path).size()), "MiB");

    std::vector<double> first, whole, peer;
    PdfRun last;
    for (int i = 0; i < kRuns; ++i) {
        last = readPdf(path);
        first.push_back(last.firstPieceMs);
        whole.push_back(last.wholeMs);
        const double start = TextBench::nowMs();
        pdftotext(path, folder.filePath(QStringLiteral("book.txt")));
        peer.push_back(TextBench::nowMs() - start);
    }
    report.add("pdf_first_piece_ms", median(first), "ms", QStringLiteral("goal: < 300"));
    report.add("pdf_whole_ms", median(whole), "ms", QStringLiteral("DocumentReader::read"));
    report.add("pdf_pdftotext_ms", median(peer), "ms", QStringLiteral("pdftotext, same file"));
    report.add("pdf_whole_ratio", median(whole) / median(peer), "x",
               QStringLiteral("goal: at most 1.2"));
    report.add("pdf_pieces", last.pieces, "");
    const double textMib = TextBench::mib(last.characters * qsizetype(sizeof(QChar)));
    report.add("pdf_text_mib", textMib, "MiB", QStringLiteral("the text as UTF-16"));
    report.add("pdf_peak_growth_mib", TextBench::mib(last.peakResidentGrowth), "MiB",
               QStringLiteral("resident memory at its highest while reading, over before"));
    report.add("pdf_peak_growth_ratio", TextBench::mib(last.peakResidentGrowth) / textMib, "x",
               QStringLiteral("over the text's size"));
}

}  // namespace

int main(int argc, char** argv) {
    // Qt's PDF writer lays out text with fonts: a GUI application, without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    TextBench::Report report(arguments.contains(QStringLiteral("--json")));
    if (const qsizetype at = arguments.indexOf(QStringLiteral("--pages"));
        at >= 0 && at + 1 < arguments.size())
        pdfPages = std::max(1, arguments[at + 1].toInt());
    QTemporaryDir folder;
    benchPdf(report, folder);
    report.print();
    return 0;
}
