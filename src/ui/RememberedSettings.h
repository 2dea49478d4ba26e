#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <memory>

/// The choices the program remembers between runs: the voice and its pitch, the "Clear Memo when
/// "Speak"" and "Preview voice on selection" boxes, the category of phrases and the main window's
/// place and size, kept in an INI file.
///
/// Reading never fails: a missing, unreadable or damaged file, and any value in it that makes no
/// sense, give that value's default (with a warning in the log). A damaged file is moved aside to
/// "<file>.damaged" before the first write replaces it, so a hand edit is never lost.
///
/// Each setter keeps the value for this run and saves the file at once. It returns false when the
/// file could not be saved (a read-only folder, say); lastError() then says why, a warning is
/// logged, and the save-failure handler is told. Nothing is shown to the user: that is the
/// caller's choice.
class RememberedSettings {
    Q_DECLARE_TR_FUNCTIONS(RememberedSettings)
public:
    /// The settings kept in `filePath`, or in standardFilePath() when it is empty.
    explicit RememberedSettings(const QString& filePath = {});

    /// "settings.ini" in the program's folder of the desktop's configuration folder (the XDG
    /// Base Directory one): ~/.config/io.github.parlevo.TextReader/settings.ini by default.
    static QString standardFilePath();

    /// Settings that start at their defaults and are kept for this run only: for a window
    /// that must not touch the user's file (tests).
    static std::unique_ptr<RememberedSettings> inMemory();

    QString filePath() const { return path; }

    /// The voice's language tag ("pt-br"); empty until one is chosen.
    QString voiceLanguage() const;
    /// espeak-ng's variant of the voice ("m3", "klatt"); empty for the voice's own.
    QString voiceVariant() const;
    /// Whether each paragraph is read in the language it is found to be in. Off by default.
    bool detectParagraphLanguage() const;
    /// Whether "Speak" clears the text afterwards. Off by default, as the check box starts.
    bool clearMemoWhenSpeak() const;
    /// Whether suggested words show under the text area and the phrase input. On by default.
    bool wordPrediction() const;
    /// Whether word prediction learns from the documents opened. Off by default.
    bool learnFromDocuments() const;
    /// The category of phrases last chosen ("Family"); "Own Strings" until one is chosen.
    QString phraseCategory() const;
    /// The main window's geometry as QWidget::saveGeometry gives it; empty until saved.
    QByteArray windowGeometry() const;
    /// The voice's pitch, 0 … 100; 50 (the voice's own) until one is chosen.
    int voicePitch() const;
    /// Whether a voice is heard when the voice lists rest on it. On by default.
    bool previewVoice() const;
    /// Switch scanning of the phrases: on (off by default), step mode (else automatic), the
    /// automatic interval in milliseconds (500 to 5,000; 1,500 by default), the key that
    /// chooses (0: the defaults), and whether scanned items are spoken quietly (off).
    bool scanning() const;
    bool scanStepMode() const;
    int scanIntervalMs() const;
    int switchKey() const;
    bool speakScannedItems() const;
    /// The zoom of the phrases and the text, in percent (100 by default).
    int zoomPercent() const;
    /// Whether what is said is kept in the history file. On by default.
    bool keepHistory() const;
    /// What is spoken back while typing (TypingEcho::modeName); "off" by default.
    QString echoMode() const;

    /// Refuses, changing nothing, what is not a language tag (empty is allowed).
    bool setVoiceLanguage(const QString& tag);
    /// Refuses, changing nothing, what cannot be a variant's file name (empty is allowed).
    bool setVoiceVariant(const QString& variant);
    bool setDetectParagraphLanguage(bool detect);
    bool setClearMemoWhenSpeak(bool clear);
    bool setWindowGeometry(const QByteArray& geometry);
    bool setScanning(bool on);
    bool setScanStepMode(bool step);
    /// Refuses, changing nothing, an interval out of its range.
    bool setScanIntervalMs(int milliseconds);
    bool setSwitchKey(int key);
    bool setSpeakScannedItems(bool speak);
    /// Refuses, changing nothing, a zoom below 100 % or above 300 %.
    bool setZoomPercent(int percent);
    bool setWordPrediction(bool on);
    bool setLearnFromDocuments(bool on);
    /// Refuses, changing nothing, a name that cannot name a phrase file (PhraseCategories).
    bool setPhraseCategory(const QString& name);
    /// Refuses, changing nothing, a pitch outside 0 … 100.
    bool setVoicePitch(int pitch);
    bool setPreviewVoice(bool preview);

    bool setKeepHistory(bool keep);
    /// Refuses, changing nothing, a name that is no echo mode.
    bool setEchoMode(const QString& mode);

    /// Why the last setter failed, in one sentence; empty after one that worked.
    QString lastError() const { return error; }

    /// Called each time the file could not be saved, with the reason in the system's words and
    /// the file ("Is a directory (/home/u/.config/…/settings.ini)"); not for a value refused.
    using SaveFailureHandler = std::function<void(const QString& reason)>;
    void setSaveFailureHandler(SaveFailureHandler handler) { onSaveFailure = std::move(handler); }

private:
    struct MemoryOnly {};
    explicit RememberedSettings(MemoryOnly) {}
    void read();
    bool save(const QString& key, const QVariant& value);
    bool setDamagedFileAside();
    bool fail(const QString& message);
    bool failToSave(const QString& message, const QString& reason);

    QString path;  // empty: kept in memory only
    // The values read that make sense and those set since, by key; a value not here is at its
    // default.
    QVariantMap values;
    // The file could not be read whole: it is moved aside before it is written.
    bool damaged = false;
    // A write failed: some values are only in memory, and the next write saves them all.
    bool unsaved = false;
    QString error;
    SaveFailureHandler onSaveFailure;
};
