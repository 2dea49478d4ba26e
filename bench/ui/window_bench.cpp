// The window's own figures, each in a fresh process so memory is its alone:
//  - click on "Speak" to first sound at the sound server, through the real window;
//  - opening a 50 MB UTF-8 document into the text area against a bare setPlainText, with the
//    longest stall of the event loop while it opens, and saving it against a bare QSaveFile;
//  - a Refresh of a 100,000-line phrase file (read, sort and write off the window's thread, then
//    fill the grid) and the memory the shown list takes.
//
//   window_bench [--runs N] [--json]
#include <malloc.h>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QSaveFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <cstring>
#include <thread>

#include "app/ParlevoApplication.h"
#include "support/BenchUtil.h"
#include "support/MonitorRecorder.h"
#include "support/StallMeter.h"
#include "support/TestSpeechRuntime.h"
#include "ui/StringGrid.h"
#include "ui/TextFileDialog.h"
#include "ui/Unit1.h"

namespace {

/// Prints "click_to_sound_ms <median>" for clicks on Speak in the real window.
int speakChild(int runs) {
    // The listener settles first, so the window's first Speak is timed as a user meets it:
    // right after start-up, with the engine warming in the background.
    // A new listener on the null sink hears sound only after up to two seconds.
    MonitorRecorder monitor;
    waitFor([] { return false; }, 2500);
    // As the main block does: the engine warms while the window is built, the connection once
    // it is shown.
    registerEspeakVoiceClass(testSpeechRuntime());
    testSpeechRuntime().warmUpEngine();
    TForm1 form;
    form.show();
    testSpeechRuntime().warmUp();
    std::vector<double> latencies;
    double first = 0;
    for (int i = 0; i < runs + 1; ++i) {
        form.Memo1->setPlainText("Hello, this is Parlevo Text Reader speaking.");
        using Clock = MonitorRecorder::Clock;
        const Clock::time_point clicked = Clock::now();
        form.BitBtn1->click();
        Clock::time_point heard;
        waitFor([&] { return (heard = monitor.firstSoundAfter(clicked)) != Clock::time_point{}; },
                3000);
        const double latency =
            heard != Clock::time_point{}
                ? std::chrono::duration<double, std::milli>(heard - clicked).count()
                : 3000;
        if (i == 0)
            first = latency;
        else
            latencies.push_back(latency);
        form.BitBtn3->click();
        waitFor([] { return false; }, 300);  // let it fall silent
    }
    std::printf("click_to_sound_ms %.2f first_click_to_sound_ms %.2f\n", median(latencies), first);
    return 0;
}

QByteArray document50Mb() {
    QByteArray line =
        "The reader opens whatever text its user has: large files, old files, odd ones.\n";
    QByteArray bytes;
    bytes.reserve(50 * 1000 * 1000 + line.size());
    while (bytes.size() < 50 * 1000 * 1000) bytes += line;
    return bytes;
}

/// Prints "open_ms rss_growth_mib longest_stall_ms save_ms" for the bare widget or the window.
int openChild(const QString& kind, const QString& path, const QString& savePath) {
    QPlainTextEdit* edit = nullptr;
    std::unique_ptr<TForm1> form;
    std::unique_ptr<QPlainTextEdit> bare;
    if (kind == "window") {
        form = std::make_unique<TForm1>();
        QSignalSpy refreshed(form.get(), &TForm1::phrasesRefreshed);
        form->show();
        // The folder's 100,000-line phrase list is read at start-up off the window's thread;
        // let it finish so the open is timed alone.
        waitFor([&] { return refreshed.size() > 0; }, 10000);
        edit = form->Memo1;
    } else {
        bare = std::make_unique<QPlainTextEdit>();
        bare->show();
        edit = bare.get();
    }
    waitFor([] { return false; }, 200);
    const double rssBefore = residentMiB();
    StallMeter stalls;
    const double started = monotonicMs();
    if (form) {
        QSignalSpy loaded(form.get(), &TForm1::textFileLoaded);
        form->OpenTextFileDialog1->chooser = [path](TextFileDialog::Kind) {
            return std::optional(path);
        };
        form->LoadText1Click();
        waitFor([&] { return loaded.size() > 0; }, 120000);
    } else {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        edit->setPlainText(QString::fromUtf8(file.readAll()));
    }
    QCoreApplication::processEvents();
    const double opened = monotonicMs() - started;
    const double growth = residentMiB() - rssBefore;
    const double stall = stalls.longest;

    const double saveStarted = monotonicMs();
    if (form) {
        form->SaveTextFileDialog1->chooser = [savePath](TextFileDialog::Kind) {
            return std::optional(savePath);
        };
        // Timed to the file committed, not to the command's return: the writing runs off the
        // window's thread.
        QSignalSpy saved(form.get(), &TForm1::textFileSaved);
        form->SaveText1Click();
        waitFor([&] { return saved.size() > 0; }, 120000);
    } else {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        const QByteArray bytes = file.readAll();
        const double writeStarted = monotonicMs();
        QSaveFile out(savePath);
        out.open(QIODevice::WriteOnly);
        out.write(bytes);
        out.commit();
        std::printf("%.1f %.1f %.1f %.1f\n", opened, growth, stall, monotonicMs() - writeStarted);
        return 0;
    }
    std::printf("%.1f %.1f %.1f %.1f\n", opened, growth, stall, monotonicMs() - saveStarted);
    return 0;
}

/// Prints "refresh_ms list_mib file_mib" for a Refresh of the phrase file in the current folder.
int refreshChild() {
    TForm1 form;
    QSignalSpy refreshed(&form, &TForm1::phrasesRefreshed);
    form.show();
    // The start-up reads the list off the window's thread; wait until the grid shows it.
    waitFor([&] { return refreshed.size() > 0; }, 10000);
    const double fileMiB = QFile("Own Strings.pctalk").size() / (1024.0 * 1024.0);
    // Measure from an empty grid.
    form.StringGrid1->setRows({});
    malloc_trim(0);
    const double before = residentMiB();
    const double started = monotonicMs();
    form.BitBtn9Click();
    waitFor([&] { return refreshed.size() > 1; }, 10000);
    const double took = monotonicMs() - started;
    waitFor([] { return false; }, 100);
    std::printf("%.1f %.2f %.2f\n", took, residentMiB() - before, fileMiB);
    return 0;
}

QList<double> runChild(const QStringList& args, const QString& folder) {
    QProcess child;
    child.setWorkingDirectory(folder);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), QStringList{"--child"} + args);
    child.waitForFinished(300000);
    QList<double> values;
    for (const QByteArray& field : child.readAllStandardOutput().simplified().split(' '))
        values << field.toDouble();
    return values;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && std::strcmp(argv[1], "--child") == 0) {
        ParlevoApplication application(argc, argv);
        const QStringList args = application.arguments();
        if (args[2] == "speak") return speakChild(args.value(3).toInt());
        if (args[2] == "open") return openChild(args[3], args[4], args[5]);
        if (args[2] == "refresh") return refreshChild();
        return 2;
    }
    QCoreApplication application(argc, argv);
    const QStringList args = application.arguments();
    const bool json = args.contains("--json");
    const int runs = args.contains("--runs") ? args.value(args.indexOf("--runs") + 1).toInt() : 5;

    QTemporaryDir folder;
    const QString document = folder.filePath("document.txt");
    {
        QFile file(document);
        file.open(QIODevice::WriteOnly);
        file.write(document50Mb());
    }
    {
        QFile phrases(folder.filePath("Own Strings.pctalk"));
        phrases.open(QIODevice::WriteOnly);
        for (int i = 0; i < 100000; ++i)
            phrases.write(
                QString("Phrase number %1 of the list\r\n").arg(i * 7919 % 100000).toUtf8());
    }

    const QList<double> speak = runChild({"speak", QString::number(runs * 4)}, folder.path());
    std::vector<double> bareOpen, bareRss, bareSave, ownOpen, ownRss, ownStall, ownSave, refresh,
        listMiB;
    double fileMiB = 0;
    for (int i = 0; i < runs; ++i) {
        const QList<double> bare =
            runChild({"open", "bare", document, folder.filePath("bare.txt")}, folder.path());
        const QList<double> own =
            runChild({"open", "window", document, folder.filePath("own.txt")}, folder.path());
        const QList<double> list = runChild({"refresh"}, folder.path());
        if (bare.size() < 4 || own.size() < 4 || list.size() < 3) continue;
        bareOpen.push_back(bare[0]), bareRss.push_back(bare[1]), bareSave.push_back(bare[3]);
        ownOpen.push_back(own[0]), ownRss.push_back(own[1]), ownStall.push_back(own[2]),
            ownSave.push_back(own[3]);
        refresh.push_back(list[0]), listMiB.push_back(list[1]), fileMiB = list[2];
    }
    const double clickToSound = speak.value(1);
    const double firstClickToSound = speak.value(3);
    if (json) {
        std::printf(
            "{\"click_to_sound_ms\": %.2f, \"first_click_to_sound_ms\": %.2f, \"bare_open_ms\": "
            "%.0f, \"open_ms\": %.0f, \"open_ratio\": %.2f, "
            "\"bare_open_rss_mib\": %.0f, \"open_rss_mib\": %.0f, \"open_rss_ratio\": %.2f, "
            "\"open_longest_stall_ms\": %.0f, \"bare_save_ms\": %.0f, \"save_ms\": %.0f, "
            "\"save_ratio\": %.2f, \"refresh_100k_ms\": %.0f, \"list_100k_rss_ratio\": %.2f}\n",
            clickToSound, firstClickToSound, median(bareOpen), median(ownOpen),
            median(ownOpen) / median(bareOpen), median(bareRss), median(ownRss),
            median(ownRss) / median(bareRss), median(ownStall), median(bareSave), median(ownSave),
            median(ownSave) / median(bareSave), median(refresh), median(listMiB) / fileMiB);
        return 0;
    }
    std::printf(
        "click on Speak to first sound at the server: %.1f ms (median); the first after start-up "
        "%.1f ms\n",
        clickToSound, firstClickToSound);
    std::printf(
        "open 50 MB: bare setPlainText %.0f ms +%.0f MiB; window %.0f ms +%.0f MiB (%.2fx, %.2fx); "
        "longest stall %.0f ms\n",
        median(bareOpen), median(bareRss), median(ownOpen), median(ownRss),
        median(ownOpen) / median(bareOpen), median(ownRss) / median(bareRss), median(ownStall));
    std::printf("save 50 MB: bare QSaveFile %.0f ms; window %.0f ms (%.2fx)\n", median(bareSave),
                median(ownSave), median(ownSave) / median(bareSave));
    std::printf(
        "refresh of 100,000 phrases: %.0f ms; list memory %.1f MiB = %.2fx the file (%.1f MiB)\n",
        median(refresh), median(listMiB), median(listMiB) / fileMiB, fileMiB);
    return 0;
}
