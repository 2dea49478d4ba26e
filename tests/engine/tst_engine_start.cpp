// The engine starts whatever state the sound server is in: espeak-ng is given no sound device
// of its own to probe, so a server that accepts connections but never answers (frozen, or
// stuck) cannot keep synthesis from starting.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <QTest>
#include <cstring>

#include "VoiceTestSupport.h"

class TestEngineStart : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    int silentServer = -1;

private slots:
    void initTestCase() {
        // Listens, so a connection is made and then waits for an answer that never comes.
        QVERIFY(dir.isValid());
        const QByteArray path = dir.filePath(QStringLiteral("native")).toLocal8Bit();
        silentServer = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        QVERIFY(silentServer >= 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        QVERIFY(size_t(path.size()) < sizeof address.sun_path);
        std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
        QCOMPARE(::bind(silentServer, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        QCOMPARE(::listen(silentServer, 8), 0);
        // Before the engine is first made: it starts in the test below.
        qputenv("PULSE_SERVER", "unix:" + path);
    }
    void cleanupTestCase() {
        if (silentServer >= 0) ::close(silentServer);
    }

    void theEngineStartsWhileTheSoundServerDoesNotAnswer() {
        auto sink = std::make_shared<MemoryAudioSink>();
        Ref<ISpeechVoice> voice = makeVoice(sink);
        QVERIFY(voice->Speak(QStringLiteral("Hello."), SVSFlagsAsync, nullptr).ok);
        bool done = false;
        voice->WaitUntilDone(10000, &done);
        QVERIFY2(done, "the engine did not start");
        QVERIFY(!sink->samples().empty());
    }
};

QTEST_GUILESS_MAIN(TestEngineStart)
#include "tst_engine_start.moc"
