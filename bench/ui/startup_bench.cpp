// Start-up of the real program against a bare Qt Widgets window with the same kinds of controls
// (startup_bare_window, a program that links Qt alone), the two started in turn, each run a
// fresh process.
//
// Offscreen: from spawning the process to the main window exposed with the loop idle, and its
// resident memory then; also with a 100,000-line phrase file in the current folder, and to the
// voices known.
//
// X11: under an Xvfb of its own (xcb), from spawning the process to the server mapping its main
// window, seen by this process as a client of the same server, and the resident memory one
// second after that, read from /proc. Skipped, with a note, where Xvfb is not installed.
//
//   startup_bench [--runs N] [--platform offscreen|xcb|both] [--json]
#include <poll.h>
#include <xcb/xcb.h>

#include <QApplication>
#include <QFile>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QWindow>
#include <cstring>
#include <optional>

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

struct Sample {
    double startupMs = 0;
    double rssMiB = 0;
};

QProcessEnvironment childEnvironment(const QString& configFolder) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Remembered choices of the user's own would move the window or change its voice.
    environment.insert("XDG_CONFIG_HOME", configFolder);
    return environment;
}

/// The program for a kind of child: the bare window is a program of its own, which loads Qt
/// alone, as a bare window would.
QString childProgram(const QString& mode) {
    if (mode != "bare") return QCoreApplication::applicationFilePath();
    return QCoreApplication::applicationDirPath() + "/startup_bare_window";
}

Sample runChild(const QString& mode, const QString& folder, const QString& configFolder) {
    QProcess child;
    child.setWorkingDirectory(folder);
    child.setProcessEnvironment(childEnvironment(configFolder));
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const double started = monotonicMs();
    child.start(childProgram(mode), {"--child", mode});
    child.waitForFinished(60000);
    const QList<QByteArray> fields = child.readAllStandardOutput().trimmed().split(' ');
    Sample sample;
    if (fields.size() >= 4) {
        sample.startupMs = fields[1].toDouble() - started;
        sample.rssMiB = fields[3].toDouble();
    }
    return sample;
}

/// Resident memory of another process, in MiB; 0 when it cannot be read.
double residentMiBOf(qint64 pid) {
    QFile status(QString("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return 0;
}

/// An Xvfb of this benchmark's own, and a connection to it that sees top-level windows mapped.
class X11Server {
public:
    static std::optional<QString> missingReason() {
        if (QStandardPaths::findExecutable("Xvfb").isEmpty())
            return QString("Xvfb is not installed (tools/packages.sh installs it)");
        return std::nullopt;
    }

    X11Server() {
        // Xvfb picks a free display and writes its number on the descriptor given: its output.
        server.setProcessChannelMode(QProcess::SeparateChannels);
        server.start("Xvfb", {"-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
                              "-noreset"});
        if (!server.waitForStarted(10000)) qFatal("Cannot start Xvfb");
        while (!server.canReadLine() && server.state() == QProcess::Running)
            server.waitForReadyRead(10000);
        display = ":" + QString::fromLatin1(server.readLine().trimmed());
        if (display == ":") qFatal("Xvfb gave no display");
        connection = xcb_connect(display.toLatin1().constData(), nullptr);
        if (xcb_connection_has_error(connection)) qFatal("Cannot connect to Xvfb");
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(connection);
    }
    ~X11Server() {
        xcb_disconnect(connection);
        server.terminate();
        server.waitForFinished(5000);
    }

    QString displayName() const { return display; }

    /// Drops what the server reported so far.
    void forget() {
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) std::free(event);
    }

    /// Waits until a top-level window is mapped; its time on the monotonic clock, or nullopt.
    std::optional<double> waitForMap(int timeoutMs) {
        const double deadline = monotonicMs() + timeoutMs;
        while (monotonicMs() < deadline) {
            while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
                const double now = monotonicMs();
                const bool mapped =
                    (event->response_type & 0x7f) == XCB_MAP_NOTIFY &&
                    !reinterpret_cast<xcb_map_notify_event_t*>(event)->override_redirect;
                std::free(event);
                if (mapped) return now;
            }
            pollfd ready{xcb_get_file_descriptor(connection), POLLIN, 0};
            poll(&ready, 1, std::max(1, int(deadline - monotonicMs())));
        }
        return std::nullopt;
    }

private:
    QProcess server;
    QString display;
    xcb_connection_t* connection = nullptr;
};

/// One X11 run: spawn to the main window mapped, and resident memory one second later.
Sample runX11Child(X11Server& x11, const QString& mode, const QString& folder,
                   const QString& configFolder) {
    QProcess child;
    child.setWorkingDirectory(folder);
    QProcessEnvironment environment = childEnvironment(configFolder);
    environment.insert("DISPLAY", x11.displayName());
    environment.insert("QT_QPA_PLATFORM", "xcb");
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    x11.forget();
    const double started = monotonicMs();
    child.start(childProgram(mode), {"--child", mode, "--stay"});
    Sample sample;
    if (const std::optional<double> mapped = x11.waitForMap(60000)) {
        sample.startupMs = *mapped - started;
        QThread::usleep(
            static_cast<unsigned long>(qMax(0.0, *mapped + 1000.0 - monotonicMs()) * 1000));
        sample.rssMiB = residentMiBOf(child.processId());
    }
    child.kill();
    child.waitForFinished(10000);
    return sample;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && std::strcmp(argv[1], "--child") == 0) {
        if (argc >= 4 && std::strcmp(argv[3], "--stay") == 0)
            return runParlevoTextReader(argc, argv, {});
        if (std::strcmp(argv[2], "voices") == 0) {
            // Until the voices are known and the chosen one shows, after the window is up.
            return runParlevoTextReader(argc, argv, [](TForm1& form) {
                if (form.Voices->voice()) reportAndQuit();
                QObject::connect(form.Voices, &VoiceSelection::voicesListed, &form, reportAndQuit);
            });
        }
        return runParlevoTextReader(argc, argv, [](TForm1& form) { reportWhenExposed(&form); });
    }
    QCoreApplication application(argc, argv);
    const QStringList args = application.arguments();
    const bool json = args.contains("--json");
    const int runs = args.contains("--runs") ? args.value(args.indexOf("--runs") + 1).toInt() : 10;
    const QString platform =
        args.contains("--platform") ? args.value(args.indexOf("--platform") + 1) : "both";
    const bool offscreen = platform == "offscreen" || platform == "both";
    const bool x11 = platform == "xcb" || platform == "both";

    QTemporaryDir emptyFolder, largeFolder, configFolder;
    QFile phrases(largeFolder.filePath("Own Strings.pctalk"));
    phrases.open(QIODevice::WriteOnly);
    for (int i = 0; i < 100000; ++i)
        phrases.write(QString("Phrase number %1 of the list\r\n").arg(i * 7919 % 100000).toUtf8());
    phrases.close();

    QJsonObject figures;
    if (offscreen) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        std::vector<double> bareMs, bareRss, ownMs, ownRss, largeMs, largeRss, voicesMs;
        for (int i = 0; i < runs; ++i) {
            // Interleaved, so a slow moment of the machine touches every kind alike.
            const Sample bare = runChild("bare", emptyFolder.path(), configFolder.path());
            const Sample own = runChild("own", emptyFolder.path(), configFolder.path());
            const Sample large = runChild("own", largeFolder.path(), configFolder.path());
            voicesMs.push_back(
                runChild("voices", emptyFolder.path(), configFolder.path()).startupMs);
            bareMs.push_back(bare.startupMs), bareRss.push_back(bare.rssMiB);
            ownMs.push_back(own.startupMs), ownRss.push_back(own.rssMiB);
            largeMs.push_back(large.startupMs), largeRss.push_back(large.rssMiB);
        }
        const double b = median(bareMs), o = median(ownMs), l = median(largeMs);
        const double v = median(voicesMs), br = median(bareRss), orr = median(ownRss);
        figures["bare_startup_ms"] = b;
        figures["startup_ms"] = o;
        figures["startup_ratio"] = o / b;
        figures["bare_rss_mib"] = br;
        figures["rss_mib"] = orr;
        figures["rss_ratio"] = orr / br;
        figures["startup_100k_phrases_ms"] = l;
        figures["startup_100k_extra_ms"] = l - o;
        figures["rss_100k_phrases_mib"] = median(largeRss);
        figures["startup_with_voice_list_ms"] = v;
        figures["startup_with_voice_list_ratio"] = v / b;
    }
    if (x11) {
        if (const std::optional<QString> missing = X11Server::missingReason()) {
            std::fprintf(stderr, "X11 figures skipped: %s\n", qPrintable(*missing));
        } else {
            X11Server server;
            std::vector<double> bareMs, bareRss, ownMs, ownRss;
            for (int i = 0; i < runs; ++i) {
                const Sample bare =
                    runX11Child(server, "bare", emptyFolder.path(), configFolder.path());
                const Sample own =
                    runX11Child(server, "own", emptyFolder.path(), configFolder.path());
                bareMs.push_back(bare.startupMs), bareRss.push_back(bare.rssMiB);
                ownMs.push_back(own.startupMs), ownRss.push_back(own.rssMiB);
            }
            const double b = median(bareMs), o = median(ownMs);
            const double br = median(bareRss), orr = median(ownRss);
            figures["x11_bare_map_ms"] = b;
            figures["x11_map_ms"] = o;
            figures["x11_map_ratio"] = o / b;
            figures["x11_bare_rss_1s_mib"] = br;
            figures["x11_rss_1s_mib"] = orr;
            figures["x11_rss_1s_ratio"] = orr / br;
        }
    }
    printFigures(figures, json);
    return 0;
}
