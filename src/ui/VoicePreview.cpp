#include "ui/VoicePreview.h"

#include <QCheckBox>
#include <QComboBox>
#include <QTimer>

#include "language/VoiceSamples.h"
#include "platform/ErrorBoundary.h"
#include "speech/SpeechLib_TLB.h"
#include "ui/RememberedSettings.h"
#include "ui/VoiceSelection.h"

VoicePreview::VoicePreview(QComboBox* languageBox, QComboBox* variantBox, QCheckBox* enabledBox,
                           RememberedSettings& settings, std::function<bool()> isReading,
                           std::function<void(TSpVoice&)> prepareVoice, QObject* parent)
    : QObject(parent),
      languages(languageBox),
      variants(variantBox),
      enabled(enabledBox),
      reading(std::move(isReading)),
      prepare(std::move(prepareVoice)),
      sampleVoice(new TSpVoice(this)),
      rest(new QTimer(this)) {
    sampleVoice->setObjectName(QStringLiteral("PreviewVoice"));
    rest->setSingleShot(true);
    rest->setTimerType(Qt::PreciseTimer);  // a coarse timer may end the rest 15 ms late
    rest->setInterval(kRestMs);
    connect(rest, &QTimer::timeout, this, guarded(this, &VoicePreview::play));
    for (QComboBox* list : {languages, variants}) {
        // The open list's highlight, and the box's own item (arrow keys, wheel, typing).
        connect(list, &QComboBox::highlighted, this,
                [this, list](int row) { guarded([this, list, row] { rested(list, row); })(); });
        connect(list, &QComboBox::currentIndexChanged, this,
                [this, list](int row) { guarded([this, list, row] { rested(list, row); })(); });
    }
    enabled->setChecked(settings.previewVoice());
    connect(enabled, &QCheckBox::toggled, this, [this, &settings](bool on) {
        guarded([this, &settings, on] {
            settings.setPreviewVoice(on);
            if (!on) stop();
        })();
    });
}

void VoicePreview::setRestInterval(int ms) {
    rest->setInterval(ms);
}

void VoicePreview::stop() {
    rest->stop();
    sampleVoice->Disconnect();  // drops the voice object, which ends its sample
}

void VoicePreview::rested(QComboBox* list, int row) {
    restingList = list;
    restingRow = row;
    rest->stop();
    sampleVoice->Disconnect();  // a sample playing or being prepared gives way
    prepared = false;
    if (row < 0) return;
    if (enabled->isChecked() && !reading()) prepareSample();
    rest->start();
}

void VoicePreview::prepareSample() {
    // The entry rested on, with the other list's current entry.
    const int languageRow = restingList == languages ? restingRow : languages->currentIndex();
    const int variantRow = restingList == variants ? restingRow : variants->currentIndex();
    if (languageRow < 0 || languageRow >= languages->count()) return;
    const QString voiceId =
        languages->itemData(languageRow, VoiceSelection::VoiceIdRole).toString();
    if (voiceId.isEmpty()) return;
    const QString tag = languages->itemData(languageRow, VoiceSelection::LanguageRole).toString();
    const QString variant = variantRow >= 0 && variantRow < variants->count()
                                ? variants->itemData(variantRow).toString()
                                : QString();
    preparedId = variant.isEmpty() ? voiceId : voiceId + u'+' + variant;
    preparedText = VoiceSamples::sampleText(tag, languages->itemText(languageRow));
    // Spoken paused during the rest: the voice loads and the sample is synthesised meanwhile,
    // so it is heard the moment the rest ends, however long its voice takes to load.
    sampleVoice->Pause();
    sampleVoice->Speak(preparedText, SVSFlagsAsync);
    if (prepare) prepare(*sampleVoice);
    sampleVoice->SetVoice(
        std::make_shared<SpObjectToken>(preparedId, languages->itemText(languageRow)));
    prepared = true;
}

void VoicePreview::play() {
    if (!prepared || !enabled->isChecked() || reading()) {
        sampleVoice->Disconnect();
        prepared = false;
        emit sampleHeld();
        return;
    }
    sampleVoice->Resume();
    emit samplePlayed(preparedId, preparedText);
}
