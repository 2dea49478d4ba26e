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
    if (row < 0) {
        rest->stop();
        return;
    }
    rest->start();
}

void VoicePreview::play() {
    if (!enabled->isChecked() || restingRow < 0 || reading()) {
        emit sampleHeld();
        return;
    }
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
    const QString id = variant.isEmpty() ? voiceId : voiceId + u'+' + variant;
    const QString text = VoiceSamples::sampleText(tag, languages->itemText(languageRow));

    sampleVoice->Disconnect();  // a sample still playing gives way to the new one
    sampleVoice->Speak(text, SVSFlagsAsync);
    if (prepare) prepare(*sampleVoice);
    sampleVoice->SetVoice(std::make_shared<SpObjectToken>(id, languages->itemText(languageRow)));
    emit samplePlayed(id, text);
}
