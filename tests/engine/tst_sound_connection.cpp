// The connection to the sound server when the server fails while a connection is being made:
// each waiting output hears of it once, only one attempt is ever in flight, no attempt starts
// another from inside libpulse's callbacks, and failed attempts leave nothing behind (each
// context holds descriptors and a shared-memory pool of its own).
//
// The server here is a socket of the test's own that accepts a connection and never answers,
// then goes away: the moment a frozen sound server is killed, made exact.
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <cstring>
#include <memory>
#include <mutex>

#include "engine/PulseAudioSink.h"
#include "engine/PulseConnection.h"

namespace {

using namespace std::chrono_literals;

/// A sound server that only listens: connections are accepted and then left unanswered.
class SilentServer {
public:
    explicit SilentServer(const QString& socketPath) : path(socketPath.toLocal8Bit()) {}
    ~SilentServer() { stop(); }

    bool listen() {
        ::unlink(path.constData());
        listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
        return listener >= 0 &&
               ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
               ::listen(listener, 8) == 0;
    }

    /// Takes one waiting connection; false when none came within the time.
    bool accept(int milliseconds) {
        pollfd waiting{listener, POLLIN, 0};
        if (::poll(&waiting, 1, milliseconds) != 1) return false;
        const int client = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) return false;
        clients.push_back(client);
        return true;
    }

    /// Goes away as a killed server does: every connection closes, and the socket file stays
    /// behind with nobody listening, so the next connect is refused at once.
    void stop() {
        for (int client : clients) ::close(client);
        clients.clear();
        if (listener >= 0) ::close(listener);
        listener = -1;
    }

private:
    QByteArray path;
    int listener = -1;
    std::vector<int> clients;
};

/// An utterance that never has audio: it only waits for its output to fail.
class WaitingSource final : public AudioSource {
public:
    size_t pull(int16_t*, size_t) override { return 0; }
    bool exhausted() const override { return false; }
    void heard(uint64_t) override {}
    bool wantsPaused() const override { return false; }
    void outputFinished() override {}
    void outputFailed(const QString& reason) override {
        std::lock_guard lock(mutex);
        failures << reason;
    }
    QStringList failuresSoFar() const {
        std::lock_guard lock(mutex);
        return failures;
    }

private:
    mutable std::mutex mutex;
    QStringList failures;
};

int openDescriptors() {
    return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::NoDotAndDotDot).size());
}

int sharedMemoryMappings() {
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly)) return -1;
    int count = 0;
    for (const QByteArray& line : maps.readAll().split('\n'))
        if (line.contains("memfd:") || line.contains("pulse-shm")) ++count;
    return count;
}

constexpr int kFailureWaitMs = 5000;

}  // namespace

class TestSoundConnection : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    QString socketPath;
    QByteArray realServer;

    /// A connection that retries without waiting, so that a test can fail it many times.
    static std::shared_ptr<PulseConnection> quickConnection() {
        return std::make_shared<PulseConnection>(PulseConnection::Backoff{1ms, 1ms});
    }

    /// One output waits on a server that accepts it, then dies: it fails exactly once.
    bool failOneConnect(PulseAudioSink& sink, SilentServer& server) {
        if (!server.listen()) return false;
        WaitingSource source;
        std::unique_ptr<AudioOutput> output = sink.open(22050, source);
        if (!server.accept(kFailureWaitMs)) return false;
        server.stop();
        if (!QTest::qWaitFor([&] { return !source.failuresSoFar().isEmpty(); }, kFailureWaitMs))
            return false;
        return source.failuresSoFar().size() == 1;
    }

private slots:
    void initTestCase() {
        QVERIFY(dir.isValid());
        socketPath = dir.filePath(QStringLiteral("native"));
        realServer = qgetenv("PULSE_SERVER");
        qputenv("PULSE_SERVER", "unix:" + socketPath.toLocal8Bit());
    }
    void cleanupTestCase() {
        if (realServer.isEmpty())
            qunsetenv("PULSE_SERVER");
        else
            qputenv("PULSE_SERVER", realServer);
    }

    void aServerDyingWhileOutputsWaitFailsEachOnceWithOneAttempt() {
        SilentServer server(socketPath);
        QVERIFY(server.listen());
        auto connection = quickConnection();
        PulseAudioSink sink(connection);
        WaitingSource sources[3];
        std::vector<std::unique_ptr<AudioOutput>> outputs;
        for (WaitingSource& source : sources) outputs.push_back(sink.open(22050, source));

        QVERIFY2(server.accept(kFailureWaitMs), "no connection was attempted");
        QVERIFY2(!server.accept(300), "a second attempt was made while one was in flight");

        server.stop();  // as kill -9 of a frozen server
        for (WaitingSource& source : sources) {
            QVERIFY(
                QTest::qWaitFor([&] { return !source.failuresSoFar().isEmpty(); }, kFailureWaitMs));
        }
        QTest::qWait(200);  // a second report, or a runaway of attempts, would show by now
        for (WaitingSource& source : sources) {
            const QStringList failures = source.failuresSoFar();
            QCOMPARE(failures.size(), 1);
            QVERIFY2(
                failures.first().startsWith(QStringLiteral("Cannot connect to the sound server: ")),
                qPrintable(failures.first()));
        }

        // Nothing tries again by itself: a server that listens again hears nothing until asked.
        QVERIFY(server.listen());
        QVERIFY2(!server.accept(300), "an attempt was started without being asked for");
        WaitingSource asking;
        auto output = sink.open(22050, asking);
        QVERIFY2(server.accept(kFailureWaitMs), "the next output did not ask again");
    }

    void failedConnectsLeaveNothingBehind() {
        SilentServer server(socketPath);
        auto connection = quickConnection();
        PulseAudioSink sink(connection);
        QVERIFY(failOneConnect(sink, server));  // libpulse's first use sets up what it keeps
        const int descriptors = openDescriptors();
        const int mappings = sharedMemoryMappings();
        for (int round = 0; round < 50; ++round) {
            QVERIFY2(failOneConnect(sink, server), qPrintable(QString::number(round)));
            // Refused at once, from inside the connect call itself.
            WaitingSource refused;
            auto output = sink.open(22050, refused);
            QVERIFY(QTest::qWaitFor([&] { return !refused.failuresSoFar().isEmpty(); },
                                    kFailureWaitMs));
        }
        QVERIFY2(
            openDescriptors() - descriptors <= 3,
            qPrintable(
                QStringLiteral("descriptors: %1 → %2").arg(descriptors).arg(openDescriptors())));
        QVERIFY2(sharedMemoryMappings() - mappings <= 3,
                 qPrintable(QStringLiteral("shared memory: %1 → %2")
                                .arg(mappings)
                                .arg(sharedMemoryMappings())));
    }
};

QTEST_GUILESS_MAIN(TestSoundConnection)
#include "tst_sound_connection.moc"
