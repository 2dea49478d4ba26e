// Start-up of the real program to its main window shown with the loop idle, and its resident
// memory then, against a bare Qt Widgets window with the same kinds of controls, measured in
// the same run. Also with a 100,000-line phrase file in the current folder.
//
//   startup_bench [--runs N] [--json]
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>
#include <cstring>

#include <QComboBox>
#include "app/MainBlock.h"
#include "support/BenchUtil.h"

#include "ui/Unit1.h"
#include "ui/VoiceSelection.h"

namespace {

void reportAndQuit() {
    std::printf("idle_at_ms %.3f rss_mib %.2f\n", monotonicMs(), residentMiB());
    std::fflush(stdout);
    QCoreApplication::exit(0);
}

/// Reports on the first turn of the loop at which the window is exposed: the window system
/// has shown it, and exposing it painted it. Until then it looks again at every turn.
void reportWhenExposed(QWidget* window) {
    if (window->windowHandle() && window->windowHandle()->isExposed()) {
        reportAndQuit();
        return;
    }
    QTimer::singleShot(0, window, [window] { reportWhenExposed(window); });
}

int bareWindow(int argc, char** argv) {
    QApplication application(argc, argv);
    QMainWindow window;
    window.menuBar()->addMenu("File")->addAction("Open");
    auto* client = new QWidget;
    auto* row = new QHBoxLayout(client);
    auto* pages = new QTabWidget;
    pages->addTab(new QPlainTextEdit, "Text");
    auto* other = new QTabWidget;
    auto* list = new QWidget;
    auto* listColumn = new QVBoxLayout(list);
    listColumn->addWidget(new QLineEdit);
    listColumn->addWidget(new QTableView);
    other->addTab(list, "List");
    auto* board = new QWidget;
    auto* boardColumn = new QVBoxLayout(board);
    for (int i = 0; i < 65; ++i)
        boardColumn->addWidget(new QPushButton(QString("Button %1").arg(i)));
    other->addTab(board, "Board");
    pages->addTab(other, "Other");
    row->addWidget(pages, 1);
    auto* panel = new QGroupBox("Attributes");
    auto* panelColumn = new QVBoxLayout(panel);
    panelColumn->addWidget(new QSlider(Qt::Vertical));
    panelColumn->addWidget(new QSlider(Qt::Vertical));
    panelColumn->addWidget(new QLabel("50"));
    panelColumn->addWidget(new QCheckBox("Option"));
    panelColumn->addWidget(new QPushButton("Speak"));
    row->addWidget(panel);
    window.setCentralWidget(client);
    window.resize(986, 720);
    window.show();
    QTimer::singleShot(0, &window, [&window] { reportWhenExposed(&window); });
    return application.exec();
}

struct Sample {
    double startupMs = 0;
    double rssMiB = 0;
};

Sample runChild(const QString& mode, const QString& folder) {
    QProcess child;
    child.setWorkingDirectory(folder);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const double started = monotonicMs();
    child.start(QCoreApplication::applicationFilePath(), {"--child", mode});
    child.waitForFinished(60000);
    const QList<QByteArray> fields = child.readAllStandardOutput().trimmed().split(' ');
    Sample sample;
    if (fields.size() >= 4) {
        sample.startupMs = fields[1].toDouble() - started;
        sample.rssMiB = fields[3].toDouble();
    }
    return sample;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && std::strcmp(argv[1], "--child") == 0) {
        if (std::strcmp(argv[2], "bare") == 0) return bareWindow(argc, argv);
        if (std::strcmp(argv[2], "voices") == 0) {
            // Until the voice lists are filled too, which happens after the window is up.
            return runParlevoTextReader(argc, argv, [](TForm1& form) {
                if (form.ComboBox1->count() > 0) reportAndQuit();
                QObject::connect(form.Voices, &VoiceSelection::voicesListed, &form, reportAndQuit);
            });
        }
        return runParlevoTextReader(argc, argv, [](TForm1& form) { reportWhenExposed(&form); });
    }
    QCoreApplication application(argc, argv);
    const QStringList args = application.arguments();
    const bool json = args.contains("--json");
    const int runs = args.contains("--runs") ? args.value(args.indexOf("--runs") + 1).toInt() : 10;

    QTemporaryDir emptyFolder, largeFolder;
    QFile phrases(largeFolder.filePath("Own Strings.pctalk"));
    phrases.open(QIODevice::WriteOnly);
    for (int i = 0; i < 100000; ++i)
        phrases.write(QString("Phrase number %1 of the list\r\n").arg(i * 7919 % 100000).toUtf8());
    phrases.close();

    std::vector<double> bareMs, bareRss, ownMs, ownRss, largeMs, largeRss, voicesMs;
    for (int i = 0; i < runs; ++i) {
        // Interleaved, so a slow moment of the machine touches every kind alike.
        Sample bare = runChild("bare", emptyFolder.path());
        Sample own = runChild("own", emptyFolder.path());
        Sample large = runChild("own", largeFolder.path());
        voicesMs.push_back(runChild("voices", emptyFolder.path()).startupMs);
        bareMs.push_back(bare.startupMs), bareRss.push_back(bare.rssMiB);
        ownMs.push_back(own.startupMs), ownRss.push_back(own.rssMiB);
        largeMs.push_back(large.startupMs), largeRss.push_back(large.rssMiB);
    }
    const double b = median(bareMs), o = median(ownMs), l = median(largeMs), v = median(voicesMs);
    const double br = median(bareRss), orr = median(ownRss), lr = median(largeRss);
    if (json) {
        std::printf(
            "{\"bare_startup_ms\": %.1f, \"startup_ms\": %.1f, \"startup_ratio\": %.2f, "
            "\"bare_rss_mib\": %.1f, \"rss_mib\": %.1f, \"rss_ratio\": %.2f, "
            "\"startup_100k_phrases_ms\": %.1f, \"startup_100k_extra_ms\": %.1f, "
            "\"rss_100k_phrases_mib\": %.1f, \"startup_with_voice_list_ms\": %.1f, "
            "\"startup_with_voice_list_ratio\": %.2f}\n",
            b, o, o / b, br, orr, orr / br, l, l - o, lr, v, v / b);
    } else {
        std::printf("start-up to idle window (median of %d):\n", runs);
        std::printf("  bare Qt window        %7.1f ms  %6.1f MiB\n", b, br);
        std::printf("  Parlevo Text Reader   %7.1f ms  %6.1f MiB  (%.2fx, %.2fx)\n", o, orr, o / b,
                    orr / br);
        std::printf("  with 100,000 phrases  %7.1f ms  %6.1f MiB  (+%.1f ms)\n", l, lr, l - o);
        std::printf("  voice lists filled    %7.1f ms             (%.2fx)\n", v, v / b);
    }
    return 0;
}
