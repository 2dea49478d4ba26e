// soak_bench: random commands through the real window at a real sound server that is killed at
// random points, or frozen while the program connects to it and then killed. Prints its figures
// and exits with 1, one "soak: FAILED: ..." line per reason, on a crash, a hang (no command
// finished for a minute, or a command over 2 s), a failure caused but not shown, or open
// descriptors or shared-memory mappings growing by more than 50 over the run.
//
//   soak_bench [--commands N] [--seed S] [--json]
//
// The window runs in a child process with its own private PulseAudio (a null sink), so a crash
// or a hang is seen by the parent, and killing the server disturbs nothing else. The parent
// samples the child's descriptors and mappings in /proc all through the run.
#include <signal.h>
#include <sys/prctl.h>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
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

// A failure must be shown within this long of being caused.
constexpr int kShownWithinMs = 8000;
// A command that keeps the window's thread longer than this is a hang.
constexpr int kCommandHangMs = 2000;
// No command finishing for this long is a hang (the slowest fault takes some 30 s at worst).
constexpr int kNoProgressHangMs = 60000;
// Descriptors or shared-memory mappings above the baseline by more than this are a leak.
constexpr int kGrowthLimit = 50;
constexpr int kSampleEveryMs = 100;

/// Makes the calling process die with its parent, so nothing is left running when the soak
/// crashes or is killed as hung. For QProcess::setChildProcessModifier.
void dieWithParent() {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
}

/// The child's own sound server, at a fixed socket so a restart is found at the same address.
class SoundServer {
public:
    explicit SoundServer(const QString& runtimeDir)
        : dir(runtimeDir), socket(runtimeDir + QStringLiteral("/native")) {
        process.setChildProcessModifier(&dieWithParent);
    }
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
    /// Stops the server where it stands: its socket still takes connections, and nothing
    /// answers them. kill() ends it as it is.
    void freeze() { ::kill(pid_t(process.processId()), SIGSTOP); }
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

int openDescriptors(const QString& process) {
    return int(QDir(QStringLiteral("/proc/%1/fd").arg(process))
                   .entryList(QDir::NoDotAndDotDot | QDir::System | QDir::Files | QDir::Dirs)
                   .size());
}

/// Mappings of shared memory that the sound library makes, one set per connection.
int sharedMemoryMappings(const QString& process) {
    QFile maps(QStringLiteral("/proc/%1/maps").arg(process));
    if (!maps.open(QIODevice::ReadOnly)) return 0;
    int count = 0;
    for (const QByteArray& line : maps.readAll().split('\n'))
        if (line.contains("memfd:") || line.contains("pulse-shm")) ++count;
    return count;
}

// The child talks to the parent in lines on its standard output:
//   "command <i> <what>"  before each command: its progress, and what it did if it dies there;
//   "warm"                once warm-up is over: the parent takes its baselines then;
//   "figures <json>"      at the end.
void tell(const QByteArray& line) {
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

int child(int argc, char** argv, int commands, quint32 seed) {
    ParlevoApplication application(argc, argv);
    QTemporaryDir folder;
    QDir::setCurrent(folder.path());
    SoundServer server(folder.path());
    if (!server.start()) {
        std::fprintf(stderr, "soak: could not start pulseaudio\n");
        return 2;
    }
    qputenv("PULSE_SERVER", server.address().toUtf8());
    auto restartServer = [&] {
        if (server.start()) return;
        std::fprintf(stderr, "soak: could not start pulseaudio again\n");
        std::exit(2);
    };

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
    // Long enough for the first connection, streams and a few server restarts.
    const int warmUp = std::clamp(commands / 20, 50, 500);
    double rssAtHalf = 0;
    int hangs = 0, caused = 0, shownForCaused = 0, kills = 0, freezes = 0;
    double longest = 0;
    const QString text = QStringLiteral(
        "The soak reads this text again and again while its listener clicks everything.");

    // What the soak does, told to the parent; the command before a fault goes in the report of
    // a failure not shown.
    QByteArray current = "start-up", previous;
    auto announce = [&](int command, const QByteArray& what) {
        previous = std::exchange(current, what);
        tell("command " + QByteArray::number(command) + " " + what);
    };
    auto status = [&] { return form.SpVoice1->Status(); };
    // Waits for the one message a failure should bring. When the fault only may have failed
    // the speech, the voice ending without an error settles that it did not.
    enum class Failure { Certain, UnlessEndedWell };
    auto expectFailure = [&](int command, const char* cause, Failure failure) {
        const int before = messages;
        const bool settled = QTest::qWaitFor(
            [&] {
                if (messages > before) return true;
                if (failure == Failure::Certain) return false;
                const SpeechVoiceStatus now = status();
                return now.RunningState == SRSEDone && now.LastError.isEmpty();
            },
            kShownWithinMs);
        if (settled && messages == before) return;  // it ended well: nothing was cut off
        ++caused;
        if (settled) {
            ++shownForCaused;
            return;
        }
        const SpeechVoiceStatus now = status();
        std::fprintf(stderr,
                     "soak: command %d (after %s): %s: no message within %d ms; the voice is %s, "
                     "stream %d of %d, last error \"%s\"\n",
                     command, previous.constData(), cause, kShownWithinMs,
                     now.RunningState == SRSEIsSpeaking ? "speaking" : "done",
                     now.CurrentStreamNumber, now.LastStreamNumberQueued,
                     qPrintable(now.LastError));
    };
    auto speakText = [&] {
        form.Memo1->setPlainText(text);
        Paused = false;
        form.BitBtn1->click();
    };
    // The server goes away: what was being said fails, and the user is told. Speech that ends
    // as the server goes has not failed: a Clear says a space, which never reaches the server,
    // and the last sound may have played out just before.
    auto killServer = [&](int command) {
        bool wasSpeaking = false;
        if (form.SpVoice1->IsConnected()) {
            const SpeechVoiceStatus before = status();
            wasSpeaking = before.RunningState == SRSEIsSpeaking && !before.Paused;
        }
        server.kill();
        ++kills;
        if (wasSpeaking)
            expectFailure(command, "speech cut off by the server's end", Failure::UnlessEndedWell);
    };

    for (int i = 0; i < commands; ++i) {
        if (i == warmUp) tell("warm");
        if (i == commands / 2) rssAtHalf = residentMiB();
        QElapsedTimer timer;
        timer.start();
        const int pick = int(random.bounded(100));
        if (pick < 2) {
            announce(i, "kill the server");
            killServer(i);
            // A Speak while it is gone fails too, with its reason; then it comes back.
            speakText();
            expectFailure(i, "Speak while the server is gone", Failure::Certain);
            restartServer();
            continue;
        }
        if (pick < 3) {
            // The server hangs while the program connects to it, and is then killed: the
            // program's connection attempt ends, and the Speak fails with its reason. Half the
            // time the server has just been restarted, so the program's whole connection (not
            // only its stream) is being made to the frozen server.
            const bool fresh = random.bounded(2) == 0;
            announce(i, fresh ? "restart the server, freeze it, Speak, kill it"
                              : "freeze the server, Speak, kill it");
            if (fresh) {
                killServer(i);
                restartServer();
            }
            server.freeze();
            ++freezes;
            speakText();
            QTest::qWait(50 + int(random.bounded(950)));
            server.kill();
            ++kills;
            expectFailure(i, "Speak at a frozen server that is then killed", Failure::Certain);
            restartServer();
            continue;
        }
        if (pick < 25) {
            announce(i, "Speak");
            speakText();
        } else if (pick < 35) {
            announce(i, "Pause");
            form.BitBtn2->click();
        } else if (pick < 45) {
            announce(i, "Clear");
            form.BitBtn3->click();
        } else if (pick < 55) {
            announce(i, "volume");
            form.TrackBar1->setValue(int(random.bounded(101)));
        } else if (pick < 65) {
            announce(i, "rate");
            form.TrackBar2->setValue(int(random.bounded(21)) - 10);
        } else if (pick < 78) {
            announce(i, "board phrase");
            form.PhraseButtons[random.bounded(quint32(form.PhraseButtons.size()))]->click();
        } else if (pick < 90) {
            announce(i, "own phrase");
            QTest::keyClick(form.StringGrid1, random.bounded(2) ? Qt::Key_Down : Qt::Key_Up);
        } else if (pick < 95) {
            announce(i, "Open Text");
            QSignalSpy loaded(&form, &TForm1::textFileLoaded);
            form.LoadText1->trigger();
            loaded.wait(2000);
        } else {
            announce(i, "Save Text");
            form.SaveText1->trigger();
        }
        QTest::qWait(int(random.bounded(40)));
        const double took = double(timer.elapsed());
        longest = std::max(longest, took);
        if (took > kCommandHangMs) {
            ++hangs;
            std::fprintf(stderr, "soak: command %d took %.0f ms\n", i, took);
        }
    }
    announce(commands, "Clear, at the end");
    form.BitBtn3->click();
    QTest::qWait(500);
    const QJsonObject figures{
        {"hangs_over_2s", hangs},
        {"longest_command_ms", longest},
        {"rss_growth_last_half_mib", residentMiB() - rssAtHalf},
        {"open_fds_end", openDescriptors(QStringLiteral("self"))},
        {"failures_caused", caused},
        {"failures_shown", shownForCaused},
        {"messages_total", messages},
        {"server_kills", kills},
        {"server_freezes", freezes},
    };
    tell("figures " + QJsonDocument(figures).toJson(QJsonDocument::Compact));
    return 0;
}

/// A quantity sampled all through the run, against its value once warm-up is over.
struct Series {
    int baseline = -1;
    int max = -1;
    void add(int value, bool warm) {
        if (!warm) return;
        if (baseline < 0) baseline = value;
        max = std::max(max, value);
    }
    int growth() const { return baseline < 0 ? 0 : max - baseline; }
};

/// Runs the child, watching its progress and sampling its /proc until it ends or hangs.
struct Watch {
    QProcess soak;
    bool warm = false;
    QByteArray lastCommand = "start-up";
    QByteArray figuresJson;
    bool hung = false;
    Series descriptors;
    Series sharedMappings;

    void run(const QStringList& arguments) {
        soak.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        soak.setChildProcessModifier(&dieWithParent);
        QEventLoop loop;
        QElapsedTimer sinceProgress;
        sinceProgress.start();
        auto readLines = [&] {
            while (soak.canReadLine()) {
                const QByteArray line = soak.readLine().trimmed();
                if (line == "warm") {
                    warm = true;
                } else if (line.startsWith("command ")) {
                    const qsizetype space = line.indexOf(' ', 8);  // "<i> <what>"
                    lastCommand = line.mid(8, space - 8) + " (" + line.mid(space + 1) + ")";
                    sinceProgress.restart();
                } else if (line.startsWith("figures ")) {
                    figuresJson = line.mid(8);
                    sinceProgress.restart();
                }
            }
        };
        QObject::connect(&soak, &QProcess::readyReadStandardOutput, readLines);
        QTimer sampler;
        QObject::connect(&sampler, &QTimer::timeout, [&] {
            const QString pid = QString::number(soak.processId());
            if (soak.state() == QProcess::Running) {
                descriptors.add(openDescriptors(pid), warm);
                sharedMappings.add(sharedMemoryMappings(pid), warm);
            }
            if (sinceProgress.elapsed() > kNoProgressHangMs && !hung) {
                hung = true;
                soak.kill();
            }
        });
        QObject::connect(&soak, &QProcess::finished, &loop, &QEventLoop::quit);
        soak.start(QCoreApplication::applicationFilePath(), arguments);
        sampler.start(kSampleEveryMs);
        if (soak.waitForStarted(10000)) loop.exec();
        soak.waitForFinished(-1);
        readLines();
    }
};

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
    Watch watch;
    watch.run({QStringLiteral("--child"), QStringLiteral("--commands"), QString::number(commands),
               QStringLiteral("--seed"), QString::number(seed)});

    QStringList failures;
    const bool crashed = !watch.hung && watch.soak.exitStatus() == QProcess::CrashExit;
    const QString where = watch.figuresJson.isEmpty()
                              ? QStringLiteral("during command ") + watch.lastCommand
                              : QStringLiteral("while shutting down, after the last command");
    if (watch.hung)
        failures << QStringLiteral("hang: nothing finished for %1 s %2; killed")
                        .arg(kNoProgressHangMs / 1000)
                        .arg(where);
    else if (crashed)
        failures << QStringLiteral("crash: the program died of signal %1 (%2) %3")
                        .arg(watch.soak.exitCode())
                        .arg(QString::fromLocal8Bit(strsignal(watch.soak.exitCode())), where);
    else if (watch.soak.exitCode() != 0 || watch.figuresJson.isEmpty())
        failures << QStringLiteral("the program ended with code %1 %2")
                        .arg(watch.soak.exitCode())
                        .arg(where);

    QJsonObject figures = QJsonDocument::fromJson(watch.figuresJson).object();
    const int hangs = figures.value(QStringLiteral("hangs_over_2s")).toInt();
    if (hangs > 0)
        failures << QStringLiteral("hang: %1 commands took over %2 s (longest %3 ms)")
                        .arg(hangs)
                        .arg(kCommandHangMs / 1000)
                        .arg(figures.value(QStringLiteral("longest_command_ms")).toDouble());
    const int caused = figures.value(QStringLiteral("failures_caused")).toInt();
    const int shown = figures.value(QStringLiteral("failures_shown")).toInt();
    if (shown < caused)
        failures << QStringLiteral("%1 of %2 failures caused were not shown")
                        .arg(caused - shown)
                        .arg(caused);
    for (const auto& [series, what] :
         {std::pair{&watch.descriptors, "open descriptors"},
          std::pair{&watch.sharedMappings, "shared-memory mappings"}}) {
        if (series->growth() > kGrowthLimit)
            failures << QStringLiteral("%1 grew by %2 (from %3 after warm-up to %4)")
                            .arg(QLatin1String(what))
                            .arg(series->growth())
                            .arg(series->baseline)
                            .arg(series->max);
    }

    figures.insert(QStringLiteral("commands"), commands);
    figures.insert(QStringLiteral("seed"), qint64(seed));
    figures.insert(QStringLiteral("crashes"), crashed ? 1 : 0);
    figures.insert(QStringLiteral("hangs_no_progress"), watch.hung ? 1 : 0);
    if (watch.descriptors.baseline >= 0) {  // not when it ended before warm-up was over
        figures.insert(QStringLiteral("open_fds_after_warm_up"), watch.descriptors.baseline);
        figures.insert(QStringLiteral("open_fds_max"), watch.descriptors.max);
        figures.insert(QStringLiteral("shm_mappings_after_warm_up"), watch.sharedMappings.baseline);
        figures.insert(QStringLiteral("shm_mappings_max"), watch.sharedMappings.max);
    }
    printFigures(figures, json);
    std::fflush(stdout);  // the figures first, then what failed
    for (const QString& failure : failures)
        std::fprintf(stderr, "soak: FAILED (seed %u): %s\n", seed, qPrintable(failure));
    return failures.isEmpty() ? 0 : 1;
}
