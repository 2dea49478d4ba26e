#include "app/MainBlock.h"

#include <QCommandLineParser>
#include <QIcon>
#include <QProcessEnvironment>
#include <QTimer>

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

/// The file named on the command line, if any; --help and --version print and end the run.
QString fileToOpen(const QCoreApplication& application) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QCoreApplication::translate("MainBlock", "Reads text aloud and speaks phrases."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("FILE"),
                                 QCoreApplication::translate("MainBlock", "A text file to open."),
                                 QStringLiteral("[FILE]"));
    parser.process(application);
    const QStringList files = parser.positionalArguments();
    return files.isEmpty() ? QString() : files.first();
}

}  // namespace

int runParlevoTextReader(int argc, char** argv, const std::function<void(TForm1&)>& afterShow,
                         CommandLine commandLine) {
    ParlevoApplication Application(argc, argv);
    // The application's name is the caption of every message box; the desktop file name ties
    // the window to its desktop entry and icon.
    ParlevoApplication::setApplicationName(QStringLiteral("Parlevo Text Reader"));
    ParlevoApplication::setApplicationVersion(QStringLiteral(PARLEVO_VERSION));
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
