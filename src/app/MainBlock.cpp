#include "app/MainBlock.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QIcon>
#include <QProcessEnvironment>
#include <QTimer>
#include <QUrl>
#include <cstdio>
#include <string_view>

#include "app/DesktopReading.h"
#include "app/ParlevoApplication.h"
#include "app/SingleInstance.h"
#include "app/Translations.h"
#include "engine/SpeechRuntime.h"
#include "export/SpeechExport.h"
#include "language/DesktopLanguage.h"
#include "platform/ErrorBoundary.h"
#include "platform/Errors.h"
#include "platform/UserFolders.h"
#include "prediction/WordPredictor.h"
#include "speech/ClassRegistry.h"
#include "speech/SpeechInterfaces.h"
#include "text/PronunciationFile.h"
#include "ui/RememberedSettings.h"
#include "ui/Unit1.h"

namespace {

// How long a start waits for the session bus, and then for the running window, before it runs
// as a window of its own: long enough for a busy window's loop, short enough not to be felt.
constexpr int kBusTimeoutMs = 500;

const QString kReadSelectionOption = QStringLiteral("read-selection");
const QString kReadClipboardOption = QStringLiteral("read-clipboard");

/// The command line the program understands, in the language of the installed translations.
void describeCommandLine(QCommandLineParser& parser) {
    parser.setApplicationDescription(
        QCoreApplication::translate("MainBlock", "Reads text aloud and speaks phrases."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("FILE"),
                                 QCoreApplication::translate("MainBlock", "A text file to open."),
                                 QStringLiteral("[FILE]"));
    parser.addOption(QCommandLineOption(
        kReadSelectionOption,
        QCoreApplication::translate(
            "MainBlock", "Reads aloud the text selected in any program, in the running window.")));
    parser.addOption(QCommandLineOption(
        kReadClipboardOption,
        QCoreApplication::translate(
            "MainBlock", "Reads aloud the text in the clipboard, in the running window.")));
}

void nameTheProgram() {
    // The application's name is the caption of every message box, and with the version what
    // --version prints.
    QCoreApplication::setApplicationName(QStringLiteral("Parlevo Text Reader"));
    QCoreApplication::setApplicationVersion(QStringLiteral(PARLEVO_VERSION));
}

/// True when the command line asks for --help or --version (before a "--" that ends the
/// options): they print without a window, so they work where there is no display.
bool asksForTextOnly(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument(argv[i]);
        if (argument == "--") return false;
        for (const std::string_view option :
             {"-h", "-?", "--help", "--help-all", "-v", "--version"})
            if (argument == option) return true;
    }
    return false;
}

/// Prints the help or the version the command line asks for, in the desktop's language, with a
/// QCoreApplication only: no connection to a display is made. Returns the run's exit status.
int printTextOnly(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    nameTheProgram();
    installTranslations(application,
                        DesktopLanguage::preferredTags(QProcessEnvironment::systemEnvironment()));
    QCommandLineParser parser;
    describeCommandLine(parser);
    // Options meant for the window (-style, -platform) are unknown here, and do not matter.
    parser.parse(QCoreApplication::arguments());
    const QString text = parser.isSet(QStringLiteral("version"))
                             ? QCoreApplication::applicationName() + u' ' +
                                   QCoreApplication::applicationVersion() + u'\n'
                             : parser.helpText();
    std::fputs(text.toLocal8Bit().constData(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}

/// What the command line asks: a file to open, or an action; a wrong option prints why and ends
/// the run.
StartRequest readCommandLine(const QCoreApplication& application) {
    QCommandLineParser parser;
    describeCommandLine(parser);
    parser.process(application);
    StartRequest request;
    const QStringList files = parser.positionalArguments();
    // Absolute, since the running window may have started in another folder.
    if (!files.isEmpty())
        request.uris << QUrl::fromLocalFile(QFileInfo(files.first()).absoluteFilePath()).toString();
    if (parser.isSet(kReadSelectionOption))
        request.action = QLatin1String(kReadSelectionAction);
    else if (parser.isSet(kReadClipboardOption))
        request.action = QLatin1String(kReadClipboardAction);
    return request;
}

DesktopText desktopTextOf(const QString& action) {
    return action == QLatin1String(kReadSelectionAction) ? DesktopText::Selection
                                                         : DesktopText::Clipboard;
}

/// Opens the first of uris in the window, as Open Text does, and brings the window forward.
void openInWindow(TForm1& window, const QStringList& uris, const QString& activationToken) {
    bringToFront(window, activationToken);
    if (uris.isEmpty()) return;
    const QUrl url(uris.first());
    if (!url.isLocalFile())
        throw EFOpenError(
            QCoreApplication::translate(
                "MainBlock", "Cannot open \"%1\". Only files on this computer can be opened")
                .arg(url.toDisplayString()));
    window.OpenTextFile(url.toLocalFile());
}

QString activationTokenOf(const QVariantMap& platformData) {
    return platformData.value(QStringLiteral("activation-token")).toString();
}

}  // namespace

int runParlevoTextReader(int argc, char** argv, const std::function<void(TForm1&)>& afterShow,
                         CommandLine commandLine) {
    if (commandLine != CommandLine::Ignore && asksForTextOnly(argc, argv))
        return printTextOnly(argc, argv);
    ParlevoApplication Application(argc, argv);
    nameTheProgram();
    // The desktop file name ties the window to its desktop entry and icon.
    ParlevoApplication::setDesktopFileName(QStringLiteral(PARLEVO_APP_ID));
    // In the desktop's language, where the program is translated into it; before any window is
    // built, as each takes its texts when it is made.
    installTranslations(Application,
                        DesktopLanguage::preferredTags(QProcessEnvironment::systemEnvironment()));
    const StartRequest request =
        commandLine == CommandLine::Ignore ? StartRequest{} : readCommandLine(Application);
    // One window per session: a running one takes the command line, and this run ends.
    std::unique_ptr<ApplicationService> service;
    if (commandLine == CommandLine::ReadAndHandOver) {
        service = std::make_unique<ApplicationService>();
        const ApplicationService::Claim claim = service->claim(kBusTimeoutMs);
        if (claim != ApplicationService::Claim::Owned) service.reset();
        if (claim == ApplicationService::Claim::HeldByAnother &&
            handToRunningWindow(request, kBusTimeoutMs))
            return 0;
    }
    // The speech runtime outlives the windows (their voices end first) and shuts down in its
    // own order when the run ends.
    SpeechRuntime speech;
    registerEspeakVoiceClass(speech);
    // espeak-ng loads its data on the engine thread while the window is built on this one, so
    // a click the moment the window appears is heard as quickly as later ones (started after
    // the window is shown, that click waits a few milliseconds more, and the window appears no
    // sooner). The sound-server connection is made once the window is up.
    speech.warmUpEngine();
    struct Unregister {
        ~Unregister() { ClassRegistry::instance().unregisterClass(CLASS_SpVoice); }
    } unregisterAtEnd;

    // Only what the first paint shows is made before the window: the About window is made at
    // the first "About", the voice lists fill when first used.
    TForm1 Form1(nullptr, RememberedSettings::standardFilePath());
    // What was said is kept in the user's data folder; read off this thread.
    Form1.setHistoryFolder(userDataFolder());
    // Speech saved as audio files comes from the same runtime, on threads of its own.
    Form1.setSpeechExport(new SpeechExport(speech.voiceMaker(), &Form1));
    // The pronunciation dictionary: read in the background, used by every voice of the runtime.
    Form1.usePronunciations(speech.pronunciations(), PronunciationFile::standardPath());
    // What word prediction learns is kept in the user's data folder.
    Form1.setPredictionFolder(WordPredictor::defaultFolder());
    if (service) {
        service->setHandlers({
            .activate =
                [&Form1](const QVariantMap& platformData) {
                    bringToFront(Form1, activationTokenOf(platformData));
                },
            .open =
                [&Form1](const QStringList& uris, const QVariantMap& platformData) {
                    openInWindow(Form1, uris, activationTokenOf(platformData));
                },
            .activateAction =
                [&Form1](const QString& action, const QVariantMap&) {
                    readDesktopText(Form1, desktopTextOf(action));
                },
        });
    }

    Form1.show();
    QTimer::singleShot(
        0, &Form1, guarded([&Form1, &afterShow, &speech, &request] {
            // The window is up: the sound-server connection, in the background.
            speech.warmUp();
            // Our own drawing; the desktop finds the installed icon through the
            // desktop entry. Drawn at every size the window system asks for, so
            // not before the window is up.
            ParlevoApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/app.svg")));
            // With the window up, like Open Text: its errors show over it.
            if (!request.action.isEmpty())
                readDesktopText(Form1, desktopTextOf(request.action));
            else if (!request.uris.isEmpty())
                Form1.OpenTextFile(QUrl(request.uris.first()).toLocalFile());
            if (afterShow) afterShow(Form1);
        }));
    const int status = ParlevoApplication::exec();
    // Nothing reaches the window from the bus while it is taken down.
    service.reset();
    return status;
}
