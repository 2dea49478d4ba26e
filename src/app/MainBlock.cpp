#include "app/MainBlock.h"

#include <QIcon>
#include <QTimer>

#include "app/ParlevoApplication.h"
#include "engine/SpeechEngine.h"
#include "ui/Unit1.h"
#include "ui/Unit2.h"

int runParlevoTextReader(int argc, char** argv, const std::function<void(TForm1&)>& afterShow) {
    ParlevoApplication Application(argc, argv);
    // The application's name is the caption of every message box; the desktop file name ties
    // the window to its desktop entry and icon.
    ParlevoApplication::setApplicationName(QStringLiteral("Parlevo Text Reader"));
    ParlevoApplication::setApplicationVersion(QStringLiteral(PARLEVO_VERSION));
    ParlevoApplication::setDesktopFileName(QStringLiteral(PARLEVO_APP_ID));
    ParlevoApplication::setWindowIcon(
        QIcon::fromTheme(QStringLiteral(PARLEVO_APP_ID), QIcon(QStringLiteral(":/icons/app.svg"))));
    registerEspeakVoiceClass();

    TForm1 Form1;
    auto* Form2 = new TForm2(&Form1);  // hidden until "About"; lives as long as the main window
    Form1.AboutWindow = Form2;

    Form1.show();
    QTimer::singleShot(0, &Form1, [&Form1, &afterShow] {
        // The window is up: start the engine and the sound-server connection in the background,
        // so the first Speak is as quick as later ones.
        warmUpSpeechEngine();
        if (afterShow) afterShow(Form1);
    });
    return ParlevoApplication::exec();
}
