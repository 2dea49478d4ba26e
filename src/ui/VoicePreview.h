#pragma once

#include <QObject>
#include <QString>
#include <functional>

class QCheckBox;
class QComboBox;
class QTimer;
class RememberedSettings;
class TSpVoice;

/// Plays a short sample of a voice while the user moves through the language and variant
/// lists: once the highlight (in the open list, or the box's own item) rests on an entry for a
/// moment, that language's name and a sentence in it are spoken with a voice object of its own
/// (prepared, paused, during the rest).
/// No sample plays while the window's voice is reading or paused, and stop() ends one at once.
/// The check box turns previews on and off, remembered between runs.
class VoicePreview : public QObject {
    Q_OBJECT
public:
    /// reading: true while the window's voice speaks or is paused. prepare: gives the preview
    /// voice the window's rate, volume and pitch, right after its Speak.
    VoicePreview(QComboBox* languages, QComboBox* variants, QCheckBox* enabled,
                 RememberedSettings& settings, std::function<bool()> reading,
                 std::function<void(TSpVoice&)> prepare, QObject* parent);

    /// The rest on an entry before its sample plays: 300 ms.
    static constexpr int kRestMs = 300;
    /// Changes the rest (tests drive it with a short one).
    void setRestInterval(int ms);

    /// Ends a sample being played or waiting for its rest.
    void stop();

    TSpVoice* voice() const { return sampleVoice; }

signals:
    /// A sample began to be spoken: the voice (a token id) and its text.
    void samplePlayed(const QString& voiceId, const QString& text);
    /// A rest ended without a sample: previews are off, or the window's voice reads (for tests).
    void sampleHeld();

private:
    /// The highlight moved to row of list: the rest starts again.
    void rested(QComboBox* list, int row);
    /// Speaks the entry's sample paused, to be resumed when the rest ends.
    void prepareSample();
    void play();

    QComboBox* const languages;
    QComboBox* const variants;
    QCheckBox* const enabled;
    const std::function<bool()> reading;
    const std::function<void(TSpVoice&)> prepare;
    TSpVoice* const sampleVoice;
    QTimer* const rest;
    // The entry the highlight rests on: the list and its row.
    QComboBox* restingList = nullptr;
    int restingRow = -1;
    // The sample waiting, paused, for the rest to end: its voice and text.
    bool prepared = false;
    QString preparedId;
    QString preparedText;
};
