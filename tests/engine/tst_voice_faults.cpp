// Faults around the voice object: espeak-ng's data missing, no sound server, a server going
// away or freezing mid-utterance. Speak never waits for any of them; each failure reaches the
// application's one handler once, with its reason; nothing hangs, and the next try works once
// the cause is gone.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <vector>

#include "VoiceTestSupport.h"
#include "platform/ErrorBoundary.h"
#include "platform/Errors.h"
#include "speech/SpeechLib_TLB.h"

namespace {

/// A private PulseAudio with a null sink, started and stopped by this test. Started with
/// posix_spawn rather than a fork: the test's threads are running, and a fork of a threaded
/// process is something ThreadSanitizer cannot follow.
class PrivateSoundServer {
public:
    explicit PrivateSoundServer(const QString& dir) : socket(dir + QStringLiteral("/native")) {
        const QList<QByteArray> args{
            "pulseaudio",
            "-n",
            "--daemonize=no",
            "--exit-idle-time=-1",
            QStringLiteral("--load=module-native-protocol-unix socket=%1 auth-anonymous=1")
                .arg(socket)
                .toLocal8Bit(),
            "--load=module-null-sink sink_name=fault_null"};
        QList<QByteArray> env;
        const QProcessEnvironment system = QProcessEnvironment::systemEnvironment();
        for (const QString& name : system.keys()) {
            if (name == QLatin1String("PULSE_SERVER") || name == QLatin1String("HOME") ||
                name.startsWith(QLatin1String("XDG_RUNTIME_DIR")) ||
                name.startsWith(QLatin1String("PULSE_")))
                continue;
            env << (name + u'=' + system.value(name)).toLocal8Bit();
        }
        for (const char* name :
             {"HOME", "XDG_RUNTIME_DIR", "PULSE_RUNTIME_PATH", "PULSE_STATE_PATH"})
            env << QByteArray(name) + '=' + dir.toLocal8Bit();
        std::vector<char*> argv, envp;
        for (const QByteArray& arg : args) argv.push_back(const_cast<char*>(arg.constData()));
        for (const QByteArray& entry : env) envp.push_back(const_cast<char*>(entry.constData()));
        argv.push_back(nullptr);
        envp.push_back(nullptr);
        if (posix_spawnp(&pid, "pulseaudio", nullptr, nullptr, argv.data(), envp.data()) != 0)
            pid = 0;
    }
    ~PrivateSoundServer() { stop(); }
    QString address() const { return QStringLiteral("unix:") + socket; }
    bool waitUntilListening() {
        for (int i = 0; i < 100 && running(); ++i) {
            if (QFile::exists(socket)) return true;
            QTest::qWait(50);
        }
        qWarning() << "pulseaudio did not start";
        return false;
    }
    void stop() {
        if (!running()) return;
        // SIGKILL alone ends a frozen server too, without letting it run once more: resumed
        // for an instant, it may get halfway through a client's handshake before it dies, and
        // libpulse 16.1 then loops for ever in pa_pstream_unlink (a shared ring buffer switch
        // left pending), holding its main loop's lock.
        ::kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        pid = 0;
    }
    /// Stops (or continues) the server's process: it is still there but answers nothing.
    void freeze(bool frozen) {
        if (running()) ::kill(pid, frozen ? SIGSTOP : SIGCONT);
    }

private:
    bool running() {
        if (pid <= 0) return false;
        if (waitpid(pid, nullptr, WNOHANG) == pid) pid = 0;
        return pid > 0;
    }

    QString socket;
    pid_t pid = 0;
};

}  // namespace

class TestVoiceFaults : public QObject {
    Q_OBJECT
    QByteArray realServer;
    QStringList shown;  // what reached the application's handler

    /// Puts back the server the tests were given; an empty address would be refused.
    void restoreServer() {
        if (realServer.isEmpty())
            qunsetenv("PULSE_SERVER");
        else
            qputenv("PULSE_SERVER", realServer);
    }

    /// Speak returns at once, whatever state the engine or the server is in.
    static void speakAsync(TSpVoice& voice, const QString& text) {
        QElapsedTimer timer;
        timer.start();
        voice.Speak(text, SVSFlagsAsync);
        // Generous: a Speak that waited for the server or the engine would take seconds.
        QVERIFY2(timer.elapsed() < 500, "Speak waited");
    }

    /// The one message the handler got, once speech has failed.
    QString theOneFailure() {
        if (!QTest::qWaitFor([&] { return !shown.isEmpty(); }, 10000)) return {};
        QTest::qWait(200);  // a second report of the same failure would arrive by now
        return shown.size() == 1 ? shown.first() : shown.join(QStringLiteral(" | "));
    }

    static bool speaksAgain(TSpVoice& voice) {
        voice.Disconnect();
        voice.Speak(QStringLiteral("Back again."), SVSFlagsAsync);
        return voice.WaitUntilDone(8000) && voice.Status().LastError.isEmpty();
    }

private slots:
    void initTestCase() {
        realServer = qgetenv("PULSE_SERVER");
        registerEspeakVoiceClass(testSpeechRuntime());
        setExceptionHandler(
            [this](const std::exception& error) { shown << QString::fromUtf8(error.what()); });
    }
    void init() { shown.clear(); }
    void cleanup() {
        restoreServer();
        registerEspeakVoiceClass(testSpeechRuntime());
    }
    void cleanupTestCase() { setExceptionHandler({}); }

    // A runtime keeps its connection to the server while it works, so each case has its own
    // (sharing the one engine: espeak-ng is one per process).
    void soundServerFaultsAreShownOnceAndTheNextSpeakRecovers_data() {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("message");
        QTest::newRow("gone while speaking") << "kill"
                                             << "The sound server stopped playing: ";
        QTest::newRow("frozen while speaking") << "freeze"
                                               << "The sound server stopped answering";
        QTest::newRow("frozen before speaking")
            << "freeze-first"
            << "Cannot connect to the sound server: The sound server does not "
               "answer";
        QTest::newRow("frozen, then gone while connecting")
            << "freeze-then-kill"
            << "Cannot connect to the sound server: ";
        QTest::newRow("missing") << "missing"
                                 << "Cannot connect to the sound server: ";
    }
    void soundServerFaultsAreShownOnceAndTheNextSpeakRecovers() {
        QFETCH(QString, fault);
        QFETCH(QString, message);
        if (QStandardPaths::findExecutable(QStringLiteral("pulseaudio")).isEmpty())
            QSKIP("pulseaudio is not installed");
        QTemporaryDir dir;
        PrivateSoundServer server(dir.path());
        QVERIFY(server.waitUntilListening());
        qputenv("PULSE_SERVER", fault == "missing" ? QByteArray("unix:/nonexistent/parlevo/native")
                                                   : server.address().toUtf8());
        if (fault == "freeze-first" || fault == "freeze-then-kill") server.freeze(true);

        SpeechRuntime runtime(testSpeechRuntime().engineToShare());
        registerEspeakVoiceClass(runtime);
        TSpVoice voice(nullptr);
        speakAsync(voice, QStringLiteral("This sentence is long enough to be cut off by the "
                                         "server going away in the middle of it, and it goes on "
                                         "for a good while longer after that."));
        if (fault == "freeze-then-kill") {
            // The fault's moment as a user meets it: a second into the connection, well inside
            // the five seconds an output waits for it.
            QTest::qWait(1000);
            server.stop();
        }
        if (fault == "kill" || fault == "freeze") {
            QTRY_VERIFY_WITH_TIMEOUT(voice.Status().RunningState == SRSEIsSpeaking, 3000);
            QTest::qWait(300);
            if (fault == "kill")
                server.stop();
            else
                server.freeze(true);
        }
        const QString failure = theOneFailure();
        QVERIFY2(failure.startsWith(message), qPrintable(failure));
        QCOMPARE(voice.Status().LastError, failure);
        QVERIFY(voice.WaitUntilDone(1000));

        server.stop();
        QTest::qWait(300);  // the connection notices that its server has gone
        restoreServer();
        QVERIFY(speaksAgain(voice));
        QCOMPARE(shown.size(), 1);
    }

    void cuttingOffAFailingUtteranceReportsNothing() {
        qputenv("PULSE_SERVER", "unix:/nonexistent/parlevo/native");
        SpeechRuntime runtime(testSpeechRuntime().engineToShare());
        registerEspeakVoiceClass(runtime);
        TSpVoice voice(nullptr);
        speakAsync(voice, QStringLiteral("Nobody will hear this."));
        voice.Disconnect();                      // what Clear and every new Speak do
        speakAsync(voice, QStringLiteral(" "));  // Clear speaks a blank: no sound, no server
        QVERIFY(voice.WaitUntilDone(3000));
        QTest::qWait(500);
        QVERIFY2(shown.isEmpty(), qPrintable(shown.join(u'|')));
        QVERIFY(voice.Status().LastError.isEmpty());
    }

    void missingEngineDataIsShownAndTheNextSpeakWorks() {
        QTemporaryDir empty;  // a folder without espeak-ng's data
        testSpeechRuntime().setDataPath(empty.path());
        TSpVoice voice(nullptr);
        speakAsync(voice, QStringLiteral("Nothing."));
        const QString failure = theOneFailure();
        QVERIFY2(failure.startsWith(QStringLiteral("The speech engine could not start: ")),
                 qPrintable(failure));
        QVERIFY2(failure.contains(QStringLiteral("phontab")), qPrintable(failure));

        testSpeechRuntime().setDataPath(QString());
        auto sink = std::make_shared<MemoryAudioSink>();
        QVERIFY(makeVoice(sink)->Speak(QStringLiteral("Working again."), SVSFDefault, nullptr).ok);
        QVERIFY(sink->sampleCount() > 1000);
        QCOMPARE(shown.size(), 1);
    }
};

QTEST_MAIN(TestVoiceFaults)
#include "tst_voice_faults.moc"
