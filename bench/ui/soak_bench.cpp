// soak_bench: 10,000 random commands through the real window at a real sound server that is
// killed and restarted at random points. Reports hangs (commands over 2 s), crashes, resident
// memory growth over the last half, open file descriptors at the start and the end, and the
// failures shown against the failures caused.
//
//   soak_bench [--commands N] [--seed S] [--json]
//
// The window runs in a child process, so a crash is seen and reported by the parent. The
// child owns its private PulseAudio (a null sink), so killing it disturbs nothing else.
#include <signal.h>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QSlider>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <cstring>

#include "app/ParlevoApplication.h"
#include "engine/SpeechRuntime.h"
#include "platform/MessageBoxes.h"
#include "speech/SpeechLib_TLB.h"
#include "support/BenchUtil.h"
#include "ui/StringGrid.h"
#include "ui/TextFileDialog.h"
#include "ui/Unit1.h"

namespace {

/// The child's own sound server, at a fixed socket so a restart is found at the same address.
class SoundServer {
public:
    explicit SoundServer(const QString& dir) : dir(dir), socket(dir + QStringLiteral("/native")) {}
    ~SoundServer() { kill(); }
    QString address() const { return QStringLiteral("unix:") + socket; }
    bool start() {
        QFile::remove(socket);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("PULSE_SERVER"));
        for (const char* name :
             {"HOME", "XDG_RUNTIME_DIR", "PULSE_RUNTIME_PATH", "PULSE_STATE_PATH"})
            env.insert(QLatin1String(name), dir);
        process.setProcessEnvironment(env);
        process.start(QStringLiteral("pulseaudio"),
                      {QStringLiteral("-n"), QStringLiteral("--daemonize=no"),
                       QStringLiteral("--exit-idle-time=-1"),
                       QStringLiteral("--load=module-native-protocol-unix socket=%1 "
                                      "auth-anonymous=1")
                           .arg(socket),
                       QStringLiteral("--load=module-null-sink sink_name=soak_null")});
        for (int i = 0; i < 100 && process.state() != QProcess::NotRunning; ++i) {
            if (QFile::exists(socket)) return true;
            QTest::qWait(30);
        }
        return false;
    }
    void kill() {
        if (process.state() == QProcess::NotRunning) return;
        process.kill();
        process.waitForFinished(3000);
    }
    bool running() const { return process.state() == QProcess::Running; }

private:
    QString dir;
    QString socket;
    QProcess process;
};

int openDescriptors() {
    return int(QDir(QStringLiteral("/proc/self/fd"))
                   .entryList(QDir::NoDotAndDotDot | QDir::System | QDir::Files | QDir::Dirs)
                   .size());
}

int child(int argc, char** argv, int commands, quint32 seed) {
    ParlevoApplication application(argc, argv);
    QTemporaryDir folder;
    QDir::setCurrent(folder.path());
    SoundServer server(folder.path());
    if (!server.start()) {
        std::fprintf(stderr, "could not start pulseaudio\n");
        return 2;
    }
    qputenv("PULSE_SERVER", server.address().toUtf8());

    int messages = 0;
    setMessageBoxHook([&](MessageKind, const QString&, const QString&) { ++messages; });
    SpeechRuntime speech;
    registerEspeakVoiceClass(speech);
    speech.warmUp();
    const QString smallFile = folder.filePath(QStringLiteral("small.txt"));
    writeWholeFile(smallFile, "A small file.\nWith two lines.\n");
    TForm1 form;
    form.show();
    form.OpenTextFileDialog1->chooser = [&](TextFileDialog::Kind) {
        return std::optional(smallFile);
    };
    form.SaveTextFileDialog1->chooser = [&](TextFileDialog::Kind) {
        return std::optional(folder.filePath(QStringLiteral("saved.txt")));
    };
    QTest::qWait(300);
    for (const char* phrase : {"Good morning", "Where is the station", "I would like a tea"}) {
        form.Edit1->setText(QLatin1String(phrase));
        form.BitBtn7->click();
    }

    QRandomGenerator random(seed);
    const int descriptorsAtStart = openDescriptors();
    double rssAtHalf = 0;
    int hangs = 0, caused = 0, shownForCaused = 0;
    double longest = 0;
    const QString text = QStringLiteral(
        "The soak reads this text again and again while its listener clicks everything.");

    // Waits for the one message a failure should bring.
    auto expectFailure = [&] {
        ++caused;
        const int before = messages;
        const bool came = QTest::qWaitFor([&] { return messages > before; }, 8000);
        shownForCaused += came ? 1 : 0;
    };
    auto speaking = [&] {
        if (!form.SpVoice1->IsConnected()) return false;
        const SpeechVoiceStatus status = form.SpVoice1->Status();
        return status.RunningState == SRSEIsSpeaking && !status.Paused;
    };

    for (int i = 0; i < commands; ++i) {
        if (i == commands / 2) rssAtHalf = residentMiB();
        QElapsedTimer timer;
        timer.start();
        const int pick = int(random.bounded(100));
        if (pick < 2 && server.running()) {
            // The server goes away: what was being said fails, and the user is told.
            const bool wasSpeaking = speaking();
            server.kill();
            if (wasSpeaking) expectFailure();
            // A Speak while it is gone fails too, with its reason; then it comes back.
            form.Memo1->setPlainText(text);
            Paused = false;
            form.BitBtn1->click();
            expectFailure();
            server.start();
            continue;
        }
        if (pick < 25) {
            form.Memo1->setPlainText(text);
            form.BitBtn1->click();
        } else if (pick < 35) {
            form.BitBtn2->click();
        } else if (pick < 45) {
            form.BitBtn3->click();
        } else if (pick < 55) {
            form.TrackBar1->setValue(int(random.bounded(101)));
        } else if (pick < 65) {
            form.TrackBar2->setValue(int(random.bounded(21)) - 10);
        } else if (pick < 78) {
            form.PhraseButtons[random.bounded(quint32(form.PhraseButtons.size()))]->click();
        } else if (pick < 90) {
            QTest::keyClick(form.StringGrid1, random.bounded(2) ? Qt::Key_Down : Qt::Key_Up);
        } else if (pick < 95) {
            QSignalSpy loaded(&form, &TForm1::textFileLoaded);
            form.LoadText1->trigger();
            loaded.wait(2000);
        } else {
            form.SaveText1->trigger();
        }
        QTest::qWait(int(random.bounded(40)));
        const double took = double(timer.elapsed());
        longest = std::max(longest, took);
        if (took > 2000) ++hangs;
    }
    form.BitBtn3->click();
    QTest::qWait(500);
    std::printf("%d %.2f %.2f %d %d %d %d %.0f %d\n", hangs, rssAtHalf, residentMiB(),
                descriptorsAtStart, openDescriptors(), caused, shownForCaused, longest, messages);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    int commands = 10000;
    quint32 seed = 20261216;
    bool json = false;
    bool isChild = false;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--commands") && i + 1 < argc) commands = std::atoi(argv[++i]);
        if (!std::strcmp(argv[i], "--seed") && i + 1 < argc) seed = quint32(std::atoll(argv[++i]));
        if (!std::strcmp(argv[i], "--json")) json = true;
        if (!std::strcmp(argv[i], "--child")) isChild = true;
    }
    if (isChild) return child(1, argv, commands, seed);

    QCoreApplication application(argc, argv);
    QProcess soak;
    soak.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    soak.start(QCoreApplication::applicationFilePath(),
               {QStringLiteral("--child"), QStringLiteral("--commands"), QString::number(commands),
                QStringLiteral("--seed"), QString::number(seed)});
    soak.waitForFinished(-1);
    const bool crashed = soak.exitStatus() == QProcess::CrashExit || soak.exitCode() != 0;
    const QStringList f = QString::fromUtf8(soak.readAllStandardOutput()).simplified().split(' ');
    if (crashed || f.size() < 9) {
        std::printf("crashed: exit status %d, code %d\n", int(soak.exitStatus()), soak.exitCode());
        return 1;
    }
    const QJsonObject figures{
        {"commands", commands},
        {"crashes", 0},
        {"hangs_over_2s", f[0].toInt()},
        {"longest_command_ms", f[7].toDouble()},
        {"rss_growth_last_half_mib", f[2].toDouble() - f[1].toDouble()},
        {"open_fds_start", f[3].toInt()},
        {"open_fds_end", f[4].toInt()},
        {"failures_caused", f[5].toInt()},
        {"failures_shown", f[6].toInt()},
        {"messages_total", f[8].toInt()},
    };
    printFigures(figures, json);
    return 0;
}
