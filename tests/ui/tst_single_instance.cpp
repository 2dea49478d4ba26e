// One window per desktop session: a second start of the real program hands its command line to
// the running window over a private session bus and ends; without a bus, or when the running
// window does not answer, it runs as a window of its own. And --read-clipboard and
// --read-selection in the window, spoken by the real engine to the sound server.
#include <QClipboard>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QProcess>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <optional>

#include "app/DesktopReading.h"
#include "app/MainBlock.h"
#include "speech/ClassRegistry.h"
#include "speech/SpeechLib_TLB.h"
#include "support/TestSpeechRuntime.h"
#include "ui/Unit1.h"

namespace {

void report(const QString& line) {
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

/// Tells when the window comes back from being minimized.
class RestoreReporter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::WindowStateChange &&
            !(static_cast<QWidget*>(watched)->windowState() & Qt::WindowMinimized))
            report(QStringLiteral("restored"));
        return false;
    }
};

/// The program started as the desktop starts it, with no arguments; prints what its window
/// does: "shown" once up (then minimized), the text a file opened into it, each status message,
/// "restored". Run as a child process until killed.
int firstWindow(int argc, char** argv) {
    return runParlevoTextReader(
        argc, argv,
        [](TForm1& form) {
            QObject::connect(&form, &TForm1::textFileLoaded, &form,
                             [&form] { report("text|" + form.Memo1PlainText()); });
            QObject::connect(form.statusBar(), &QStatusBar::messageChanged, &form,
                             [](const QString& message) {
                                 if (!message.isEmpty()) report("status|" + message);
                             });
            form.showMinimized();
            form.installEventFilter(new RestoreReporter(&form));
            report(QStringLiteral("shown"));
        },
        CommandLine::ReadAndHandOver);
}

/// Holds the program's name on the session bus without answering for it; run as a child
/// process, which the test then stops.
int holdName(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    if (!QDBusConnection::sessionBus().registerService(QStringLiteral(PARLEVO_APP_ID))) return 1;
    report(QStringLiteral("held"));
    return QCoreApplication::exec();
}

/// Where the word highlighted in the window starts, or -1.
int wordHeard(const TForm1& form) {
    const QList<QTextEdit::ExtraSelection> shown = form.Memo1->extraSelections();
    return shown.isEmpty() ? -1 : shown.last().cursor.selectionStart();
}

/// A process whose output the test reads line by line.
class Child : public QProcess {
public:
    explicit Child(const QProcessEnvironment& environment) {
        setProcessEnvironment(environment);
        setProcessChannelMode(QProcess::SeparateChannels);
        connect(this, &QProcess::readyReadStandardOutput, this,
                [this] { output += QString::fromUtf8(readAllStandardOutput()); });
    }
    ~Child() override {
        kill();
        waitForFinished();
    }
    /// True when the child printed text as whole lines (it may hold line breaks itself).
    bool printed(const QString& text) const {
        return (u'\n' + output).contains(u'\n' + text + u'\n');
    }
    QString output;
};

}  // namespace

class TestSingleInstance : public QObject {
    Q_OBJECT
    QTemporaryDir folder;  // the files opened, the phrase file, the bus's socket
    const QString startFolder = QDir::currentPath();
    QProcess bus;
    QProcessEnvironment withBus = QProcessEnvironment::systemEnvironment();
    std::optional<QDBusConnection> testBus;  // the test's own view of the private bus

    /// True while some process owns the program's name on the private bus.
    bool nameOwned() const {
        return testBus->interface()->isServiceRegistered(QStringLiteral(PARLEVO_APP_ID)).value();
    }

    /// The test program itself in one of its child roles.
    std::unique_ptr<Child> startChild(const QString& role, const QProcessEnvironment& environment) {
        auto child = std::make_unique<Child>(environment);
        child->setWorkingDirectory(folder.path());
        child->start(QCoreApplication::applicationFilePath(), {role});
        return child;
    }

private slots:
    void initTestCase() {
        QVERIFY(folder.isValid());
        // A bus of the test's own: the desktop's may have the real program running on it.
        bus.start(QStringLiteral("dbus-daemon"), {"--session", "--nofork", "--print-address=1",
                                                  "--address=unix:dir=" + folder.path()});
        QVERIFY2(bus.waitForReadyRead(10000), "dbus-daemon did not start");
        const QString address = QString::fromUtf8(bus.readLine()).trimmed();
        QVERIFY2(!address.isEmpty(), "dbus-daemon gave no address");
        withBus.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);
        // The windows started here remember nothing in the shared test settings.
        withBus.insert(QStringLiteral("XDG_CONFIG_HOME"), folder.filePath("config"));
        testBus = QDBusConnection::connectToBus(address, QStringLiteral("test"));
        QVERIFY(testBus->isConnected());
        QVERIFY(QDir::setCurrent(folder.path()));
        registerEspeakVoiceClass(testSpeechRuntime());
    }
    void init() {
        // The bus lets go of a name a moment after its owner is killed.
        QTRY_VERIFY_WITH_TIMEOUT(!nameOwned(), 5000);
    }
    void cleanupTestCase() {
        testBus.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("test"));
        ClassRegistry::instance().unregisterClass(CLASS_SpVoice);
        QDir::setCurrent(startFolder);
        bus.terminate();
        bus.waitForFinished();
    }

    void aSecondStartHandsItsCommandLineToTheRunningWindow_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("printed");  // by the running window
        QTest::newRow("a file, named from the second start's folder")
            << QStringList{"handed.txt"}
            << QStringList{"restored", "text|Handed over,\nto the window already running."};
        QTest::newRow("no arguments") << QStringList{} << QStringList{"restored"};
        QTest::newRow("--read-clipboard")
            << QStringList{"--read-clipboard"}
            << QStringList{"status|The clipboard holds no text to read.", "restored"};
        QTest::newRow("--read-selection")
            << QStringList{"--read-selection"}
            << QStringList{"status|Nothing is selected to read.", "restored"};
    }
    void aSecondStartHandsItsCommandLineToTheRunningWindow() {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, printed);
        QFile file(folder.filePath("handed.txt"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("Handed over,\nto the window already running.");
        file.close();

        const auto first = startChild(QStringLiteral("--first-window"), withBus);
        QTRY_VERIFY_WITH_TIMEOUT(first->printed("shown"), 15000);
        QVERIFY(nameOwned());

        QProcess second;
        second.setProcessEnvironment(withBus);
        second.setWorkingDirectory(folder.path());
        QElapsedTimer clock;
        clock.start();
        second.start(QStringLiteral(PARLEVO_PROGRAM), arguments);
        // A second window would run until closed.
        QVERIFY2(second.waitForFinished(5000), "the second start did not end: it runs a window");
        qInfo("the second start ended after %lld ms", clock.elapsed());
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QVERIFY2(second.exitCode() == 0, second.readAllStandardError().constData());
        for (const QString& line : printed)
            QTRY_VERIFY2_WITH_TIMEOUT(first->printed(line), qPrintable(first->output), 10000);
    }

    void withoutARunningWindowThatAnswersAStartRunsAlone_data() {
        QTest::addColumn<QString>("busAddress");  // empty: none at all
        QTest::addColumn<bool>("frozenHolder");   // the name is held by a process that is stopped
        QTest::newRow("no session bus") << QString() << false;
        QTest::newRow("a bus that is gone") << "unix:path=" + folder.filePath("gone") << false;
        QTest::newRow("the running window does not answer") << "private" << true;
    }
    void withoutARunningWindowThatAnswersAStartRunsAlone() {
        QFETCH(QString, busAddress);
        QFETCH(bool, frozenHolder);
        QProcessEnvironment environment = withBus;
        if (busAddress.isEmpty()) {
            environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
            // Nor the user's bus socket, nor a bus started for an X display.
            environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder.path());
            environment.remove(QStringLiteral("DISPLAY"));
        } else if (busAddress != u"private") {
            environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), busAddress);
        }
        std::unique_ptr<Child> holder;
        if (frozenHolder) {
            holder = startChild(QStringLiteral("--hold-name"), environment);
            QTRY_VERIFY_WITH_TIMEOUT(holder->printed("held"), 10000);
            QCOMPARE(::kill(pid_t(holder->processId()), SIGSTOP), 0);
        }
        QElapsedTimer clock;
        clock.start();
        const auto start = startChild(QStringLiteral("--first-window"), environment);
        QTRY_VERIFY2_WITH_TIMEOUT(start->printed("shown"),
                                  qPrintable(start->output + start->readAllStandardError()), 10000);
        qInfo("the window was up after %lld ms", clock.elapsed());
    }

    // In the window itself, as the running window or a new one does it.
    void readingTheClipboardSpeaksItOrSaysThereIsNothing_data() {
        QTest::addColumn<bool>("selection");
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<QString>("status");  // empty: the clipboard is read
        QTest::newRow("clipboard")
            << false << "Read from the clipboard, one word after another." << QString();
        // The offscreen desktop has no selection of its own: marked text is in the clipboard.
        QTest::newRow("selection without a desktop selection")
            << true << "Read what was marked, one word after another." << QString();
        QTest::newRow("empty clipboard") << false << ""
                                         << "The clipboard holds no text to read.";
        QTest::newRow("blank selection") << true << " \n"
                                         << "Nothing is selected to read.";
    }
    void readingTheClipboardSpeaksItOrSaysThereIsNothing() {
        QFETCH(bool, selection);
        QFETCH(QString, clipboard);
        QFETCH(QString, status);
        QVERIFY(!QGuiApplication::clipboard()->supportsSelection());
        TForm1 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.Memo1->setPlainText(QStringLiteral("What was there before."));
        QGuiApplication::clipboard()->setText(clipboard);
        showStatusMessage(form, QStringLiteral("An earlier message."));
        bool ended = false;
        const TSpVoiceEndStream endHighlight = form.SpVoice1->OnEndStream;
        form.SpVoice1->OnEndStream = [&](TSpVoice* voice, int32_t stream, QVariant position) {
            endHighlight(voice, stream, position);
            ended = true;
        };

        readDesktopText(form, selection ? DesktopText::Selection : DesktopText::Clipboard);

        if (!status.isEmpty()) {
            QCOMPARE(form.statusBar()->currentMessage(), status);
            QCOMPARE(form.Memo1PlainText(), QStringLiteral("What was there before."));
            return;
        }
        QCOMPARE(form.Memo1PlainText(), clipboard);
        // Words highlighted as they are heard at the sound server, past the first.
        QTRY_VERIFY_WITH_TIMEOUT(wordHeard(form) > 10, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(ended, 15000);
        QVERIFY(form.statusBar()->currentMessage().isEmpty());
    }
};

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--first-window") == 0) return firstWindow(1, argv);
    if (argc > 1 && std::strcmp(argv[1], "--hold-name") == 0) return holdName(1, argv);
    QApplication application(argc, argv);
    TestSingleInstance test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_single_instance.moc"
