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
/// voices are read on the engine's thread, so the window never waits for them; when the engine
/// cannot start, a label says why the lists stay empty. Until a list is
/// first used (focused, clicked or scrolled), each holds only the voice chosen, so start-up
/// neither names nor sorts a hundred languages; the first use fills both. Each language shows
/// once, under a name that tells it from the others. Typing finds a language by any part of
/// its name as shown, of its English name, or of its name in the desktop's language; text that
/// names no voice gives way to the chosen one when the list is left. A voice the user picks is
/// loaded once before it is taken: one that cannot speak is refused with a message, and the
/// voice before it stays. Every choice is remembered between runs; the first run takes the
/// voice that best speaks the desktop's language.
class VoiceSelection : public QObject {
    Q_OBJECT
public:
    /// unavailable: hidden until the voices cannot be listed; it then shows why.
    VoiceSelection(QComboBox* languages, QComboBox* variants, QCheckBox* detect,
                   QLabel* unavailable, RememberedSettings& settings, QObject* parent);

    /// Where the catalogue comes from: asked at each use and let go at once, since holding a
    /// voice object would keep it speaking. Empty results mean no catalogue.
    using CatalogSource = std::function<Ref<ISpeechVoiceCatalog>()>;

    /// Asks the catalogue for its voices; the chosen one shows when they come. Without a
    /// catalogue the engine's default voice speaks.
    void load(CatalogSource source);

    /// The voice to speak with; empty while none is taken (the engine's default speaks).
    Ref<ISpeechObjectToken> voice() const;
    bool detectLanguage() const;
    /// The language tag of the voice to speak with ("de"); empty while none is taken.
    QString language() const { return taken.language; }

    /// The role of a language entry's names to search, one a line: as shown, in English and
    /// in the desktop's languages.
    static constexpr int SearchNamesRole = Qt::UserRole + 2;
    /// The roles of a language entry's voice id ("gmw/de") and language tag ("de").
    static constexpr int VoiceIdRole = Qt::UserRole;
    static constexpr int LanguageRole = Qt::UserRole + 1;

signals:
    /// The voices are known and the chosen one is shown (for tests and start-up measurements).
    void voicesListed();
    /// The lists hold every voice, after their first use (for tests).
    void listsFilled();
    /// A picked voice was taken or refused (for tests).
    void pickSettled();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Choice {
        QString voiceId;      // the language's voice ("gmw/de"); empty: the engine's default
        QString language;     // its tag ("de")
        QString variant;      // the variant's file name; empty: the voice's own
        QString description;  // for messages: "Deutsch (de), Female 2"
    };

    void receive(const QList<VoiceDescription>& voices, const CallStatus& status);
    /// Puts every voice in the lists, keeping the one shown; once.
    void fillLists();
    /// The name a language voice shows under, the same before and after the lists fill.
    QString entryName(const VoiceDescription& voice) const;
    /// The box was left, or Return pressed: text naming a voice picks it, other text gives way
    /// to the voice shown.
    void finishTyping(QComboBox* combo);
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
    QList<VoiceDescription> known;  // as the catalogue listed them
    bool filled = false;
    Choice taken;
    int lastTry = 0;  // numbers the tries, so only the latest pick's outcome counts
};
