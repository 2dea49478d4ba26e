// The real window offscreen with the real engine, speaking to the real sound server: what a
// person hears when they press Speak, Pause, Speak again, Clear and Exit.
#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cstring>

#include "app/MainBlock.h"
#include "engine/SpeechEngine.h"
#include "support/MonitorRecorder.h"
#include "ui/Unit1.h"

namespace {

const char* const longText =
    "This sentence is long enough to keep the voice busy for several seconds, so that pausing, "
    "resuming and clearing can be heard while it is still being read aloud to the listener.";

/// Waits for sound at the server after fromMs; the time it arrived, or nothing.
std::optional<double> waitForSound(const MonitorRecorder& monitor, double fromMs, int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < timeoutMs) {
        if (auto at = monitor.firstLoudAfter(fromMs)) return at;
        QTest::qWait(5);
    }
    return std::nullopt;
}

/// Exits the program while it speaks; run as a child process by exitWhileSpeakingEndsTheProgram.
int exitWhileSpeaking(int argc, char** argv) {
    return runParlevoTextReader(argc, argv, [](TForm1& form) {
        form.Memo1->setPlainText(longText);
        form.BitBtn1->click();
        QTimer::singleShot(700, &form, [&form] { form.ExitApplication1->trigger(); });
    });
}

}  // namespace

class TestMainWindow : public QObject {
    Q_OBJECT
    QTemporaryDir folder;
    QString startFolder = QDir::currentPath();
    MonitorRecorder monitor;

private slots:
    void initTestCase() {
        QVERIFY(folder.isValid());
        QDir::setCurrent(folder.path());
        registerEspeakVoiceClass();
        warmUpSpeechEngine();
        QVERIFY2(monitor.start(), qPrintable("No sound server to listen to: " + monitor.error()));
    }
    void cleanupTestCase() {
        monitor.stop();
        QDir::setCurrent(startFolder);
    }

    void speakPauseResumeAndClearAreHeardAtTheServer() {
        TForm1 form;
        form.show();
        QTest::qWait(50);
        form.Memo1->setFocus();
        QTest::keyClicks(form.Memo1, longText);

        const double spoke = MonitorRecorder::nowMs();
        QTest::mouseClick(form.BitBtn1, Qt::LeftButton);
        QVERIFY2(waitForSound(monitor, spoke, 3000), "Speak gave no sound at the server");

        QTest::qWait(300);
        const double paused = MonitorRecorder::nowMs();
        QTest::mouseClick(form.BitBtn2, Qt::LeftButton);
        QTest::qWait(500);
        QVERIFY2(monitor.quietBetween(paused + 150, MonitorRecorder::nowMs()),
                 "sound went on after Pause");

        const double resumed = MonitorRecorder::nowMs();
        QTest::mouseClick(form.BitBtn1, Qt::LeftButton);
        QVERIFY2(waitForSound(monitor, resumed, 1000), "Speak after Pause did not resume");

        QTest::qWait(300);
        const double cleared = MonitorRecorder::nowMs();
        QTest::mouseClick(form.BitBtn3, Qt::LeftButton);
        QVERIFY(form.Memo1->toPlainText().isEmpty());
        QTest::qWait(500);
        QVERIFY2(monitor.quietBetween(cleared + 150, MonitorRecorder::nowMs()),
                 "sound went on after Clear");
    }

    void exitWhileSpeakingEndsTheProgram() {
        QProcess program;
        program.setProcessChannelMode(QProcess::ForwardedChannels);
        const double started = MonitorRecorder::nowMs();
        program.start(QCoreApplication::applicationFilePath(), {"--exit-while-speaking"});
        QVERIFY(program.waitForStarted());
        QVERIFY2(program.waitForFinished(15000), "the program did not end");
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        const double ended = MonitorRecorder::nowMs();
        QVERIFY2(monitor.firstLoudAfter(started), "the program never spoke before exiting");
        QTest::qWait(400);
        QVERIFY2(monitor.quietBetween(ended + 150, MonitorRecorder::nowMs()),
                 "sound went on after exit");
    }
};

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--exit-while-speaking") == 0)
        return exitWhileSpeaking(1, argv);
    QApplication application(argc, argv);
    TestMainWindow test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_main_window.moc"
