#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <functional>

#include "speech/SpeechInterfaces.h"

class QCheckBox;
class QComboBox;
class QLabel;
class RememberedSettings;

/// The window's choice of voice: the language and variant lists and the detection box. The
/// lists fill from the voice object's catalogue, which reads the voices on the engine's
/// thread, so the window never waits for them; when the engine cannot start, a label says why
/// the lists stay empty. A voice the user picks is loaded once before
/// it is taken: one that cannot speak is refused with a message, and the voice before it
/// stays. Every choice is remembered between runs; the first run takes the voice that best
/// speaks the desktop's language.
class VoiceSelection : public QObject {
    Q_OBJECT
public:
    /// unavailable: hidden until the voices cannot be listed; it then shows why.
    VoiceSelection(QComboBox* languages, QComboBox* variants, QCheckBox* detect,
                   QLabel* unavailable, RememberedSettings& settings, QObject* parent);

    /// Where the catalogue comes from: asked at each use and let go at once, since holding a
    /// voice object would keep it speaking. Empty results mean no catalogue.
    using CatalogSource = std::function<Ref<ISpeechVoiceCatalog>()>;

    /// Asks the catalogue for its voices; the lists fill when they come. Without a catalogue
    /// the engine's default voice speaks.
    void load(CatalogSource source);

    /// The voice to speak with; empty while none is taken (the engine's default speaks).
    Ref<ISpeechObjectToken> voice() const;
    bool detectLanguage() const;

signals:
    /// The lists are filled (for tests and start-up measurements).
    void voicesListed();
    /// A picked voice was taken or refused (for tests).
    void pickSettled();

private:
    struct Choice {
        QString voiceId;      // the language's voice ("gmw/de"); empty: the engine's default
        QString language;     // its tag ("de")
        QString variant;      // the variant's file name; empty: the voice's own
        QString description;  // for messages: "Deutsch (de), Female 2"
    };

    void showVoices(const QList<VoiceDescription>& voices, const CallStatus& status);
    /// The choice the lists show now.
    Choice shownChoice() const;
    void show(const Choice& choice);
    /// Loads the choice the lists show; takes it if it speaks, else says why and goes back.
    void tryShownChoice(bool remember);
    void take(const Choice& choice, bool remember);
    void refuse(const Choice& choice, const QString& reason);

    QComboBox* const languages;
    QComboBox* const variants;
    QCheckBox* const detect;
    QLabel* const unavailable;
    RememberedSettings& settings;
    CatalogSource catalog;
    Choice taken;
    int lastTry = 0;  // numbers the tries, so only the latest pick's outcome counts
};
