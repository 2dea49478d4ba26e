// history_bench: the history of what was said, 1,000 entries in its file.
//  - reading and writing the file (on the calling thread, as the history's worker does);
//  - the window's construction and first show with that file against none: the file is read
//    off the window's thread, so the show must not wait for it;
//  - from the start of construction to the list shown, and the longest turn of the event loop
//    until the start-up is done (the phrase file shown, and the history listed), with and
//    without the history.
//
//   history_bench [--runs N] [--json]
#include <QApplication>
#include <QJsonObject>
#include <QListWidget>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "app/ParlevoApplication.h"
#include "support/BenchUtil.h"
#include "support/FakeVoice.h"
#include "text/SpokenHistory.h"
#include "ui/Unit1.h"

namespace {

// Phrases as people say them, and a few texts spoken with Speak, up to 499 characters.
QList<SpokenEntry> thousandEntries() {
    QList<SpokenEntry> entries;
    const QDateTime start = QDateTime::currentDateTimeUtc().addDays(-30);
    for (int i = 0; i < SpokenHistory::MaxEntries; ++i) {
        QString text =
            QStringLiteral("Could you please bring me a glass of water, number %1?").arg(i);
        if (i % 50 == 0) text = QString(499, QChar(u'a' + i % 26));
        if (i % 7 == 0) text += QStringLiteral("\nand a second line\twith a tab \\ and more");
        entries.prepend({start.addSecs(i * 60), text});
    }
    return entries;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    ParlevoApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    const bool json = arguments.contains("--json");
    int runs = 9;
    if (const qsizetype at = arguments.indexOf("--runs"); at >= 0 && at + 1 < arguments.size())
        runs = std::max(1, arguments[at + 1].toInt());
    FakeVoice::install();  // the window speaks nothing here

    QTemporaryDir folder;
    const QString path = folder.filePath("data/history.tsv");
    const QList<SpokenEntry> entries = thousandEntries();
    std::vector<double> writes, reads, showsWith, showsWithout, shown, stallsWith, stallsWithout;
    for (int run = 0; run < runs; ++run) {
        double start = monotonicMs();
        if (!HistoryFile::write(path, entries).isEmpty()) return 1;
        writes.push_back(monotonicMs() - start);
        QList<SpokenEntry> read;
        start = monotonicMs();
        if (!HistoryFile::read(path, read).isEmpty() || read.size() != entries.size()) return 1;
        reads.push_back(monotonicMs() - start);

        for (const bool withHistory : {false, true}) {
            start = monotonicMs();
            TForm1 form(nullptr, folder.filePath("settings.ini"));
            QSignalSpy refreshed(&form, &TForm1::phrasesRefreshed);
            QSignalSpy listed(&form, &TForm1::historyFileDone);
            if (withHistory) form.setHistoryFolder(folder.filePath("data"));
            form.show();
            (withHistory ? showsWith : showsWithout).push_back(monotonicMs() - start);
            // Until the start-up is done (the phrase file shown, and the history listed): the
            // longest the loop spent in one turn, when a key would have waited.
            double longest = 0;
            const double deadline = monotonicMs() + 5000;
            while ((refreshed.isEmpty() || (withHistory && listed.isEmpty())) &&
                   monotonicMs() < deadline) {
                const double turn = monotonicMs();
                QCoreApplication::processEvents(QEventLoop::AllEvents);
                longest = std::max(longest, monotonicMs() - turn);
            }
            (withHistory ? stallsWith : stallsWithout).push_back(longest);
            if (withHistory) {
                shown.push_back(monotonicMs() - start);
                if (form.ListBox2->count() != entries.size()) return 1;
            }
        }
    }
    QJsonObject figures;
    figures["write_1000_ms"] = median(writes);
    figures["read_1000_ms"] = median(reads);
    figures["show_without_history_ms"] = median(showsWithout);
    figures["show_with_history_ms"] = median(showsWith);
    figures["history_listed_ms"] = median(shown);
    figures["longest_turn_without_history_ms"] = median(stallsWithout);
    figures["longest_turn_with_history_ms"] = median(stallsWith);
    printFigures(figures, json);
    return 0;
}
