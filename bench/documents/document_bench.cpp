// Opening documents. PDF: a 1,000-page book written with Qt's PDF writer (a few paragraphs a
// page, a running header with the page number, roman page numbers at the foot): time to the
// first piece, time to the whole text against pdftotext on the same file, and the memory the
// reading takes against the text's size; then the same book opened in the window: time to its
// first text there, to the whole, and the window's longest stall meanwhile.
#include <QDir>
#include <QPlainTextEdit>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "app/ParlevoApplication.h"
#include "documents/DocumentReader.h"
#include "support/PdfBook.h"
#include "support/StallMeter.h"
#include "text/TextBench.h"
#include "ui/Unit1.h"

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

void benchPdfInWindow(TextBench::Report& report, const QTemporaryDir& folder) {
    const QString path = folder.filePath(QStringLiteral("book.pdf"));
    std::vector<double> first, whole, stall;
    for (int i = 0; i < kRuns; ++i) {
        TForm1 form;
        form.show();
        waitFor([] { return false; }, 200);  // the window settles: its phrase list, its voices
        QSignalSpy loaded(&form, &TForm1::textFileLoaded);
        StallMeter stalls;
        const double start = TextBench::nowMs();
        form.OpenTextFile(path);
        waitFor([&] { return !form.Memo1->document()->isEmpty(); }, 60000);
        first.push_back(TextBench::nowMs() - start);
        waitFor([&] { return !loaded.isEmpty(); }, 600000);
        whole.push_back(TextBench::nowMs() - start);
        stall.push_back(stalls.longest);
    }
    report.add("window_pdf_first_text_ms", median(first), "ms",
               QStringLiteral("Open → the first pages in the text area; goal: < 300"));
    report.add("window_pdf_whole_ms", median(whole), "ms",
               QStringLiteral("Open → the whole book in the text area"));
    report.add("window_pdf_longest_stall_ms", median(stall), "ms",
               QStringLiteral("the window's longest stall meanwhile; goal: < 50"));
}

}  // namespace

int main(int argc, char** argv) {
    // Qt's PDF writer lays out text with fonts, and the window opens the book: an application
    // with widgets, without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    ParlevoApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    TextBench::Report report(arguments.contains(QStringLiteral("--json")));
    if (const qsizetype at = arguments.indexOf(QStringLiteral("--pages"));
        at >= 0 && at + 1 < arguments.size())
        pdfPages = std::max(1, arguments[at + 1].toInt());
    QTemporaryDir folder;
    // The window keeps its phrase file in the folder it starts from.
    QDir::setCurrent(folder.path());
    benchPdf(report, folder);
    benchPdfInWindow(report, folder);
    report.print();
    return 0;
}
