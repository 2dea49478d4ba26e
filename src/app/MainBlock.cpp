#include "app/MainBlock.h"

#include <QCommandLineParser>
#include <QIcon>
#include <QProcessEnvironment>
#include <QTimer>
#include <cstdio>
#include <string_view>

#include "app/ParlevoApplication.h"
#include "app/Translations.h"
#include "engine/SpeechRuntime.h"
#include "export/SpeechExport.h"
#include "language/DesktopLanguage.h"
#include "platform/ErrorBoundary.h"
#include "speech/ClassRegistry.h"
#include "speech/SpeechInterfaces.h"
#include "ui/RememberedSettings.h"
#include "ui/Unit1.h"

namespace {

/// The command line the program understands, in the language of the installed translations.
void describeCommandLine(QCommandLineParser& parser) {
    parser.setApplicationDescription(
        QCoreApplication::translate("MainBlock", "Reads text aloud and speaks phrases."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("FILE"),
                                 QCoreApplication::translate("MainBlock", "A text file to open."),
                                 QStringLiteral("[FILE]"));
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

/// The file named on the command line, if any; a wrong option prints why and ends the run.
QString fileToOpen(const QCoreApplication& application) {
    QCommandLineParser parser;
    describeCommandLine(parser);
    parser.process(application);
    const QStringList files = parser.positionalArguments();
    return files.isEmpty() ? QString() : files.first();
}

}  // namespace

int runParlevoTextReader(int argc, char** argv, const std::function<void(TForm1&)>& afterShow,
                         CommandLine commandLine) {
    if (commandLine == CommandLine::Read && asksForTextOnly(argc, argv))
        return printTextOnly(argc, argv);
    ParlevoApplication Application(argc, argv);
    nameTheProgram();
    // The desktop file name ties the window to its desktop entry and icon.
    ParlevoApplication::setDesktopFileName(QStringLiteral(PARLEVO_APP_ID));
    // In the desktop's language, where the program is translated into it; before any window is
    // built, as each takes its texts when it is made.
    installTranslations(Application,
                        DesktopLanguage::preferredTags(QProcessEnvironment::systemEnvironment()));
    // The speech runtime outlives the windows (their voices end first) and shuts down in its
    // own order when the run ends.
    const QString file = commandLine == CommandLine::Read ? fileToOpen(Application) : QString();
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
    // Speech saved as audio files comes from the same runtime, on threads of its own.
    Form1.setSpeechExport(new SpeechExport(speech.voiceMaker(), &Form1));

    Form1.show();
    QTimer::singleShot(
        0, &Form1, guarded([&Form1, &afterShow, &speech, &file] {
            // The window is up: the sound-server connection, in the background.
            speech.warmUp();
            // Our own drawing; the desktop finds the installed icon through the
            // desktop entry. Drawn at every size the window system asks for, so
            // not before the window is up.
            ParlevoApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/app.svg")));
            // With the window up, like Open Text: its errors show over it.
            if (!file.isEmpty()) Form1.OpenTextFile(file);
            if (afterShow) afterShow(Form1);
        }));
    return ParlevoApplication::exec();
}
