// Faults around the voice object: espeak-ng's data missing, no sound server, and the
// server going away mid-utterance. Each ends in a clear error, nothing hangs, and the next
// try works once the cause is gone.
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "VoiceTestSupport.h"
#include "platform/Errors.h"
#include "speech/SpeechLib_TLB.h"

namespace {

/// A private PulseAudio with a null sink, started and stopped by this test.
class PrivateSoundServer {
public:
    explicit PrivateSoundServer(const QString& dir) : socket(dir + QStringLiteral("/native")) {
        QStringList args{
            QStringLiteral("-n"), QStringLiteral("--daemonize=no"),
            QStringLiteral("--exit-idle-time=-1"),
            QStringLiteral("--load=module-native-protocol-unix socket=%1 auth-anonymous=1")
                .arg(socket),
            QStringLiteral("--load=module-null-sink sink_name=fault_null")};
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("PULSE_SERVER"));
        env.insert(QStringLiteral("HOME"), dir);
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir);
        env.insert(QStringLiteral("PULSE_RUNTIME_PATH"), dir);
        env.insert(QStringLiteral("PULSE_STATE_PATH"), dir);
        process.setProcessEnvironment(env);
        process.start(QStringLiteral("pulseaudio"), args);
    }
    ~PrivateSoundServer() { stop(); }
    QString address() const { return QStringLiteral("unix:") + socket; }
    bool waitUntilListening() {
        process.waitForStarted(3000);
        for (int i = 0; i < 100 && process.state() == QProcess::Running; ++i) {
            if (QFile::exists(socket)) return true;
            QTest::qWait(50);
        }
        qWarning() << "pulseaudio did not start:" << process.readAllStandardError().right(2000);
        return false;
    }
    void stop() {
        if (process.state() == QProcess::NotRunning) return;
        process.kill();
        process.waitForFinished(3000);
    }

private:
    QString socket;
    QProcess process;
};

}  // namespace

class TestVoiceFaults : public QObject {
    Q_OBJECT
    QByteArray realServer;

    /// Puts back the server the tests were given; an empty address would be refused.
    void restoreServer() {
        if (realServer.isEmpty())
            qunsetenv("PULSE_SERVER");
        else
            qputenv("PULSE_SERVER", realServer);
    }

private slots:
    void initTestCase() {
        realServer = qgetenv("PULSE_SERVER");
        registerEspeakVoiceClass(testSpeechRuntime());
    }
    void cleanup() { restoreServer(); }

    // The program keeps one connection to the server, so the phases run in this order:
    // connected to a server that goes away, then no server at all, then one again.
    void soundServerGoneOrMissingFailsClearlyAndTheNextSpeakRecovers() {
        if (QStandardPaths::findExecutable(QStringLiteral("pulseaudio")).isEmpty())
            QSKIP("pulseaudio is not installed");
        QTemporaryDir dir;
        PrivateSoundServer server(dir.path());
        QVERIFY(server.waitUntilListening());
        qputenv("PULSE_SERVER", server.address().toUtf8());

        TSpVoice voice(nullptr);
        voice.Speak(QStringLiteral("This sentence is long enough to be cut off by the server "
                                   "going away in the middle of it."),
                    SVSFlagsAsync);
        QTest::qWait(300);
        server.stop();
        QVERIFY(voice.WaitUntilDone(3000));
        const QString lost = voice.Status().LastError;
        QVERIFY2(lost.startsWith(QStringLiteral("The sound server stopped playing: ")),
                 qPrintable(lost));

        qputenv("PULSE_SERVER", "unix:/nonexistent/parlevo/native");
        voice.Disconnect();
        try {
            voice.Speak(QStringLiteral("Is anybody there?"), SVSFlagsAsync);
            QFAIL("no error raised");
        } catch (const EOleException& error) {
            QVERIFY2(
                error.Message.startsWith(QStringLiteral("Cannot connect to the sound server: ")),
                qPrintable(error.Message));
        }

        restoreServer();
        voice.Disconnect();
        voice.Speak(QStringLiteral("Back again."), SVSFlagsAsync);
        QVERIFY(voice.WaitUntilDone(5000));
        QVERIFY(voice.Status().LastError.isEmpty());
    }

    void missingEngineDataFailsTheConnectionAndTheNextOneWorks() {
        QTemporaryDir empty;  // a folder without espeak-ng's data
        testSpeechRuntime().setDataPath(empty.path());
        TSpVoice voice(nullptr);
        try {
            voice.Speak(QStringLiteral("Nothing."), SVSFlagsAsync);
            QFAIL("no error raised");
        } catch (const EOleSysError& error) {
            QVERIFY2(
                error.Message.startsWith(QStringLiteral("The speech engine could not start: ")),
                qPrintable(error.Message));
            QVERIFY2(error.Message.contains(QStringLiteral("phontab")), qPrintable(error.Message));
        }
        QVERIFY(!voice.IsConnected());
        QVERIFY_THROWS_EXCEPTION(EOleSysError,
                                 voice.Speak(QStringLiteral("Again."), SVSFlagsAsync));

        testSpeechRuntime().setDataPath(QString());
        auto sink = std::make_shared<MemoryAudioSink>();
        makeVoice(sink)->Speak(QStringLiteral("Working again."), SVSFDefault, nullptr);
        QVERIFY(sink->sampleCount() > 1000);
    }
};

QTEST_MAIN(TestVoiceFaults)
#include "tst_voice_faults.moc"
