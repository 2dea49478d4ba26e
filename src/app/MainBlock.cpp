#include "app/MainBlock.h"

#include <QIcon>
#include <QTimer>

#include "app/ParlevoApplication.h"
#include "engine/SpeechEngine.h"
#include "ui/Unit1.h"

int runParlevoTextReader(int argc, char** argv, const std::function<void(TForm1&)>& afterShow) {
    ParlevoApplication Application(argc, argv);
    // The application's name is the caption of every message box; the desktop file name ties
    // the window to its desktop entry and icon.
    ParlevoApplication::setApplicationName(QStringLiteral("Parlevo Text Reader"));
    ParlevoApplication::setApplicationVersion(QStringLiteral(PARLEVO_VERSION));
    ParlevoApplication::setDesktopFileName(QStringLiteral(PARLEVO_APP_ID));
    // Our own drawing; the desktop finds the installed icon through the desktop entry.
    ParlevoApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/app.svg")));
    registerEspeakVoiceClass();

    // The About window is made on first use (About1Click) and then kept, hidden between showings:
    // building it here would add a tenth to the time until the main window is up.
    TForm1 Form1;

    Form1.show();
    QTimer::singleShot(0, &Form1, [&Form1, &afterShow] {
        // The window is up: start the engine and the sound-server connection in the background,
        // so the first Speak is as quick as later ones.
        warmUpSpeechEngine();
        if (afterShow) afterShow(Form1);
    });
    return ParlevoApplication::exec();
}
