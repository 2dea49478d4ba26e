// The real window offscreen with the real engine, speaking to the real sound server: what a
// person hears when they press Speak, Pause, Speak again, Clear and Exit.
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <cstring>

#include "app/MainBlock.h"
#include "platform/MessageBoxes.h"
#include "speech/SpeechLib_TLB.h"
#include "support/MonitorRecorder.h"
#include "support/TestSpeechRuntime.h"
#include "text/TextFileCodec.h"
#include "ui/Unit1.h"
#include "ui/VoiceSelection.h"

namespace {

const char* const longText =
    "This sentence is long enough to keep the voice busy for several seconds, so that pausing, "
    "resuming and clearing can be heard while it is still being read aloud to the listener.";

using Clock = MonitorRecorder::Clock;

/// Waits, running the window's loop, for sound at the server after from.
bool soundArrives(const MonitorRecorder& monitor, Clock::time_point from, int timeoutMs) {
    return QTest::qWaitFor([&] { return monitor.firstSoundAfter(from) != Clock::time_point{}; },
                           timeoutMs);
}

/// Waits, running the window's loop, until the word heard starts after position: the voice is
/// then well into its text.
bool wordHeardAfter(const TForm1& form, int position, int timeoutMs) {
    return QTest::qWaitFor(
        [&] {
            for (const QTextEdit::ExtraSelection& selection : form.Memo1->extraSelections())
                if (selection.cursor.selectionStart() > position) return true;
            return false;
        },
        timeoutMs);
}

/// The start of the last range the window highlights (the word heard), or -1.
int wordHeard(const TForm1& form) {
    int start = -1;
    for (const QTextEdit::ExtraSelection& selection : form.Memo1->extraSelections())
        start = std::max(start, selection.cursor.selectionStart());
    return start;
}

/// Runs the window's loop for a while and tells whether the server stayed quiet from a
/// moment after since (the sound already on its way may still play out).
bool staysQuiet(const MonitorRecorder& monitor, Clock::time_point since) {
    QTest::qWait(500);
    return !monitor.soundBetween(since + std::chrono::milliseconds(150), Clock::now());
}

/// Exits the program while it speaks; run as a child process by exitWhileSpeakingEndsTheProgram.
int exitWhileSpeaking(int argc, char** argv) {
    return runParlevoTextReader(argc, argv, [](TForm1& form) {
        // Exit a little after the speech has started, however long the start took.
        form.SpVoice1->OnStartStream = [&form](TSpVoice*, int32_t, QVariant) {
            QTimer::singleShot(300, &form, [&form] { form.ExitApplication1->trigger(); });
        };
        form.Memo1->setPlainText(longText);
        form.BitBtn1->click();
    });
}

/// Presses Speak and prints the first message box the program shows, then ends; run as a child
/// process without a sound server or without the engine's data.
int speakAndReport(int argc, char** argv) {
    return runParlevoTextReader(argc, argv, [](TForm1& form) {
        setMessageBoxHook([](MessageKind, const QString& caption, const QString& text) {
            std::printf("%s|%s\n", qPrintable(caption), qPrintable(text));
            std::fflush(stdout);
            QCoreApplication::exit(0);
        });
        QTimer::singleShot(5000, [] { QCoreApplication::exit(3); });
        form.Memo1->setPlainText(QStringLiteral("Is anybody there?"));
        form.BitBtn1->click();
    });
}

/// Prints, once the voices are listed at start, whether the language list may be used and
/// what the Voice group says about it, then ends; run as a child process.
int listVoicesAndReport(int argc, char** argv) {
    return runParlevoTextReader(argc, argv, [](TForm1& form) {
        QObject::connect(form.Voices, &VoiceSelection::voicesListed, &form, [&form] {
            std::printf("%d|%d|%s\n", int(form.ComboBox1->isEnabled()),
                        int(form.Label10->isVisibleTo(&form)), qPrintable(form.Label10->text()));
            std::fflush(stdout);
            QCoreApplication::exit(0);
        });
        QTimer::singleShot(10000, [] { QCoreApplication::exit(3); });
    });
}

/// Presses Clear without a sound server: stopping never reports the server. Exits 0 when no
/// message came within a second and a half.
int clearAndReport(int argc, char** argv) {
    return runParlevoTextReader(argc, argv, [](TForm1& form) {
        setMessageBoxHook([](MessageKind, const QString& caption, const QString& text) {
            std::printf("%s|%s\n", qPrintable(caption), qPrintable(text));
            std::fflush(stdout);
            QCoreApplication::exit(4);
        });
        QTimer::singleShot(1500, [] { QCoreApplication::exit(0); });
        form.BitBtn3->click();
    });
}

/// Starts the program as the desktop does, with FILE on its command line, and prints what the
/// text area then holds, its encoding, or the first message; a question is printed and
/// answered Yes. Run as a child process.
int openAndReport(int argc, char** argv) {
    return runParlevoTextReader(
        argc, argv,
        [](TForm1& form) {
            setMessageBoxHook([](MessageKind, const QString&, const QString& text) {
                std::printf("message|%s\n", qPrintable(text));
                std::fflush(stdout);
                QCoreApplication::exit(0);
            });
            setQuestionHook([](const QString&, const QString& text) {
                std::printf("question|%s\n", qPrintable(text));
                return true;
            });
            QObject::connect(&form, &TForm1::textFileLoaded, &form, [&form] {
                if (!form.Memo1Encoding) return;  // the message says why
                std::printf("text|%s|%d\n", qPrintable(form.Memo1PlainText()),
                            int(*form.Memo1Encoding));
                std::fflush(stdout);
                QCoreApplication::exit(0);
            });
            QTimer::singleShot(10000, [] { QCoreApplication::exit(3); });
        },
        CommandLine::Read);
}

}  // namespace

class TestMainWindow : public QObject {
    Q_OBJECT
    QTemporaryDir folder;
    QString startFolder = QDir::currentPath();
    std::unique_ptr<MonitorRecorder> monitor;

private slots:
    void initTestCase() {
        QVERIFY(folder.isValid());
        QDir::setCurrent(folder.path());
        registerEspeakVoiceClass(testSpeechRuntime());
        testSpeechRuntime().warmUp();
        std::string why;
        monitor = MonitorRecorder::start(&why);
        QVERIFY2(monitor, why.c_str());
    }
    void cleanupTestCase() {
        monitor.reset();
        QDir::setCurrent(startFolder);
    }

    void speakPauseResumeAndClearAreHeardAtTheServer() {
        TForm1 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.Memo1->setFocus();
        QTest::keyClicks(form.Memo1, longText);

        // A new listener on the null sink hears sound only after up to two seconds.
        const Clock::time_point spoke = Clock::now();
        QTest::mouseClick(form.BitBtn1, Qt::LeftButton);
        QVERIFY2(soundArrives(*monitor, spoke, 4000), "Speak gave no sound at the server");

        QVERIFY2(wordHeardAfter(form, 0, 3000), "no word past the first was heard");
        const Clock::time_point paused = Clock::now();
        QTest::mouseClick(form.BitBtn2, Qt::LeftButton);
        QVERIFY2(staysQuiet(*monitor, paused), "sound went on after Pause");

        const Clock::time_point resumed = Clock::now();
        QTest::mouseClick(form.BitBtn1, Qt::LeftButton);
        QVERIFY2(soundArrives(*monitor, resumed, 1000), "Speak after Pause did not resume");

        QVERIFY2(wordHeardAfter(form, wordHeard(form), 3000), "no further word was heard");
        const Clock::time_point cleared = Clock::now();
        QTest::mouseClick(form.BitBtn3, Qt::LeftButton);
        QVERIFY(form.Memo1->toPlainText().isEmpty());
        QVERIFY2(staysQuiet(*monitor, cleared), "sound went on after Clear");
    }

    void withoutSoundOrEngineSpeakSaysWhy_data() {
        QTest::addColumn<QString>("variable");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message");
        QTest::newRow("no sound server")
            << "PULSE_SERVER"
            << "unix:/nonexistent/parlevo/native"
            << "Parlevo Text Reader|Cannot connect to the sound server: ";
        QTest::newRow("no engine data")
            << "ESPEAK_DATA_PATH" << folder.filePath("no-data")
            << "Parlevo Text Reader|The speech engine could not start: ";
    }
    void withoutSoundOrEngineSpeakSaysWhy() {
        QFETCH(QString, variable);
        QFETCH(QString, value);
        QFETCH(QString, message);
        QDir().mkpath(folder.filePath("no-data"));
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(variable, value);
        program.setProcessEnvironment(environment);
        program.start(QCoreApplication::applicationFilePath(), {"--speak-and-report"});
        QVERIFY2(program.waitForFinished(15000), "the program hung");
        QCOMPARE(program.exitCode(), 0);  // a message came, and the window went on
        const QString shown = QString::fromUtf8(program.readAllStandardOutput());
        QVERIFY2(shown.startsWith(message), qPrintable(shown));
    }

    // Without the engine's data the Voice group says why its lists are empty, at start.
    void theVoiceGroupSaysWhyItHasNoVoices_data() {
        QTest::addColumn<bool>("withData");
        QTest::addColumn<QString>("shown");
        QTest::newRow("engine data") << true << "1|0|";
        QTest::newRow("no engine data")
            << false
            << QString(
                   "0|1|The speech engine could not start: Error processing file "
                   "'%1/phontab': No such file or directory")
                   .arg(folder.filePath("no-data"));
    }
    void theVoiceGroupSaysWhyItHasNoVoices() {
        QFETCH(bool, withData);
        QFETCH(QString, shown);
        QDir().mkpath(folder.filePath("no-data"));
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        if (!withData) environment.insert("ESPEAK_DATA_PATH", folder.filePath("no-data"));
        program.setProcessEnvironment(environment);
        program.start(QCoreApplication::applicationFilePath(), {"--list-voices-and-report"});
        QVERIFY2(program.waitForFinished(15000), "the program hung");
        QCOMPARE(program.exitCode(), 0);
        QCOMPARE(QString::fromUtf8(program.readAllStandardOutput()).trimmed(), shown);
    }

    void clearWithoutSoundServerSaysNothing() {
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("PULSE_SERVER", "unix:/nonexistent/parlevo/native");
        program.setProcessEnvironment(environment);
        program.start(QCoreApplication::applicationFilePath(), {"--clear-and-report"});
        QVERIFY2(program.waitForFinished(15000), "the program hung");
        QVERIFY2(program.exitCode() == 0, program.readAllStandardOutput().constData());
    }

    void aFileOnTheCommandLineOpens_data() {
        QTest::addColumn<QByteArray>("bytes");  // empty: the file is missing
        QTest::addColumn<QString>("shown");
        QTest::newRow("UTF-8") << QByteArray("Read me.\nTwice.") << "text|Read me.\nTwice.|0";
        QTest::newRow("UTF-16 with its byte-order mark")
            << QByteArray("\xff\xfeH\0i\0\xe9\0", 8) << "text|Hi\u00e9|2";
        QTest::newRow("no text")
            << QByteArray(
                   "\x7F"
                   "ELF\x02\x01\x01\0\0",
                   9)
            << "question|The file \"from-desktop.txt\" does not look like a text file. Open it "
               "anyway?\ntext|\u007F"
               "ELF";
        QTest::newRow("missing") << QByteArray()
                                 << QString("message|Cannot open file \"%1\". ")
                                        .arg(folder.filePath("from-desktop.txt"));
    }
    void aFileOnTheCommandLineOpens() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, shown);
        const QString path = folder.filePath("from-desktop.txt");
        QFile::remove(path);
        if (!bytes.isEmpty()) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        }
        QProcess program;
        program.start(QCoreApplication::applicationFilePath(), {"--open-and-report", path});
        QVERIFY2(program.waitForFinished(15000), "the program hung");
        QCOMPARE(program.exitCode(), 0);
        const QString output = QString::fromUtf8(program.readAllStandardOutput()).trimmed();
        QVERIFY2(output.startsWith(shown), qPrintable(output));
    }

    void exitWhileSpeakingEndsTheProgram() {
        QProcess program;
        program.setProcessChannelMode(QProcess::ForwardedChannels);
        const Clock::time_point started = Clock::now();
        program.start(QCoreApplication::applicationFilePath(), {"--exit-while-speaking"});
        QVERIFY(program.waitForStarted());
        QVERIFY2(program.waitForFinished(15000), "the program did not end");
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        const Clock::time_point ended = Clock::now();
        QVERIFY2(monitor->soundBetween(started, ended), "the program never spoke before exiting");
        QVERIFY2(staysQuiet(*monitor, ended), "sound went on after exit");
    }
};

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--exit-while-speaking") == 0)
        return exitWhileSpeaking(1, argv);
    if (argc > 1 && std::strcmp(argv[1], "--speak-and-report") == 0) return speakAndReport(1, argv);
    if (argc > 1 && std::strcmp(argv[1], "--clear-and-report") == 0) return clearAndReport(1, argv);
    if (argc > 1 && std::strcmp(argv[1], "--list-voices-and-report") == 0)
        return listVoicesAndReport(1, argv);
    if (argc > 2 && std::strcmp(argv[1], "--open-and-report") == 0) {
        char* programArguments[] = {argv[0], argv[2], nullptr};
        return openAndReport(2, programArguments);
    }
    QApplication application(argc, argv);
    TestMainWindow test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_main_window.moc"
