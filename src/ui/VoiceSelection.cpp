#include "ui/VoiceSelection.h"

#include <QCheckBox>
#include <QCollator>
#include <QComboBox>
#include <QCompleter>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QPointer>
#include <QProcessEnvironment>
#include <QSignalBlocker>
#include <algorithm>

#include "language/DesktopLanguage.h"
#include "language/LanguageNames.h"
#include "platform/ErrorBoundary.h"
#include "platform/Errors.h"
#include "ui/RememberedSettings.h"

namespace {

constexpr int kVoiceIdRole = Qt::UserRole;
constexpr int kLanguageRole = Qt::UserRole + 1;

/// Runs work on the GUI thread later, unless receiver is gone by then. Callable from any
/// thread: the catalogue answers on the engine's.
template <class Work>
void onGuiThread(const QPointer<QObject>& receiver, Work work) {
    QCoreApplication* application = QCoreApplication::instance();
    if (!application) return;
    QMetaObject::invokeMethod(
        application,
        [receiver, work = std::move(work)]() mutable {
            if (receiver) guarded(std::move(work))();
        },
        Qt::QueuedConnection);
}

/// Variants in the order people look for them: the voice's own, male, female, the others.
int variantGroup(const QString& id) {
    if (id.isEmpty()) return 0;
    if (id.startsWith(u'm') && id.size() <= 3 && id.back().isDigit()) return 1;
    if (id.startsWith(u'f') && id.size() <= 3 && id.back().isDigit()) return 2;
    return 3;
}

void makeSearchable(QComboBox* combo) {
    // Typing any part of a name finds it ("deu" finds "Deutsch (de)", "(pt" every Portuguese).
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->lineEdit()->setAccessibleName(combo->accessibleName());
    combo->completer()->setCompletionMode(QCompleter::PopupCompletion);
    combo->completer()->setFilterMode(Qt::MatchContains);
    combo->completer()->setCaseSensitivity(Qt::CaseInsensitive);
}

}  // namespace

VoiceSelection::VoiceSelection(QComboBox* languages, QComboBox* variants, QCheckBox* detect,
                               QLabel* unavailable, RememberedSettings& settings, QObject* parent)
    : QObject(parent),
      languages(languages),
      variants(variants),
      detect(detect),
      unavailable(unavailable),
      settings(settings) {
    makeSearchable(languages);
    makeSearchable(variants);
    languages->setEnabled(false);
    variants->setEnabled(false);
    unavailable->hide();
    detect->setChecked(settings.detectParagraphLanguage());

    auto picked = [this] { tryShownChoice(true); };
    connect(languages, &QComboBox::activated, this, guarded(picked));
    connect(variants, &QComboBox::activated, this, guarded(picked));
    // Text typed that names no voice gives way to the voice shown.
    for (QComboBox* combo : {languages, variants}) {
        connect(
            combo->lineEdit(), &QLineEdit::editingFinished, this, guarded([combo] {
                if (combo->currentIndex() >= 0 && combo->lineEdit()->text() != combo->currentText())
                    combo->lineEdit()->setText(combo->itemText(combo->currentIndex()));
            }));
    }
    connect(detect, &QCheckBox::toggled, this, [this](bool on) {
        guarded([this, on] { this->settings.setDetectParagraphLanguage(on); })();
    });
}

void VoiceSelection::load(CatalogSource source) {
    catalog = std::move(source);
    const Ref<ISpeechVoiceCatalog> voices = catalog ? catalog() : nullptr;
    if (!voices) return;
    voices->GetVoicesAsync(
        [receiver = QPointer<QObject>(this)](QList<VoiceDescription> voices, CallStatus status) {
            onGuiThread(receiver, [receiver, voices = std::move(voices), status] {
                static_cast<VoiceSelection*>(receiver.data())->showVoices(voices, status);
            });
        });
}

Ref<ISpeechObjectToken> VoiceSelection::voice() const {
    if (taken.voiceId.isEmpty()) return {};
    const QString id =
        taken.variant.isEmpty() ? taken.voiceId : taken.voiceId + u'+' + taken.variant;
    return std::make_shared<SpObjectToken>(id, taken.description);
}

bool VoiceSelection::detectLanguage() const {
    return detect->isChecked();
}

void VoiceSelection::showVoices(const QList<VoiceDescription>& voices, const CallStatus& status) {
    // Said at once, not first when Speak fails: why the lists stay empty (no speech data).
    unavailable->setText(status.errorText);
    unavailable->setVisible(!status.ok);
    struct Item {
        QString text;
        QString id;
        QString language;
    };
    std::vector<Item> languageItems;
    std::vector<Item> variantItems{{tr("Default"), {}, {}}};
    for (const VoiceDescription& voice : voices) {
        if (voice.isVariant)
            variantItems.push_back({LanguageNames::variantName(voice.name), voice.id, {}});
        else
            languageItems.push_back(
                {LanguageNames::displayName(voice.language, voice.name), voice.id, voice.language});
    }
    QCollator collator;
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::sort(languageItems.begin(), languageItems.end(),
              [&](const Item& a, const Item& b) { return collator.compare(a.text, b.text) < 0; });
    std::sort(variantItems.begin(), variantItems.end(), [&](const Item& a, const Item& b) {
        const int groupA = variantGroup(a.id), groupB = variantGroup(b.id);
        if (groupA != groupB) return groupA < groupB;
        return collator.compare(a.text, b.text) < 0;
    });

    {
        const QSignalBlocker blockLanguages(languages);
        const QSignalBlocker blockVariants(variants);
        languages->clear();
        for (const Item& item : languageItems) {
            languages->addItem(item.text, item.id);
            languages->setItemData(languages->count() - 1, item.language, kLanguageRole);
        }
        variants->clear();
        for (const Item& item : variantItems) variants->addItem(item.text, item.id);
    }
    languages->setEnabled(languages->count() > 0);
    variants->setEnabled(languages->count() > 0);

    if (languages->count() > 0) {
        // The remembered language, else the one that best speaks the desktop's.
        QString tag = settings.voiceLanguage();
        QStringList tags;
        for (const Item& item : languageItems) tags << item.language;
        if (!tags.contains(tag))
            tag = DesktopLanguage::bestVoice(
                DesktopLanguage::preferredTags(QProcessEnvironment::systemEnvironment()), tags);
        const QSignalBlocker blockLanguages(languages);
        const QSignalBlocker blockVariants(variants);
        languages->setCurrentIndex(std::max(0, languages->findData(tag, kLanguageRole)));
        variants->setCurrentIndex(std::max(0, variants->findData(settings.voiceVariant())));
        tryShownChoice(false);
    }
    emit voicesListed();
}

VoiceSelection::Choice VoiceSelection::shownChoice() const {
    Choice choice;
    const int language = languages->currentIndex();
    if (language >= 0) {
        choice.voiceId = languages->itemData(language, kVoiceIdRole).toString();
        choice.language = languages->itemData(language, kLanguageRole).toString();
        choice.description = languages->itemText(language);
    }
    const int variant = variants->currentIndex();
    if (variant > 0) {
        choice.variant = variants->itemData(variant).toString();
        choice.description = tr("%1, %2").arg(choice.description, variants->itemText(variant));
    }
    return choice;
}

void VoiceSelection::show(const Choice& choice) {
    const QSignalBlocker blockLanguages(languages);
    const QSignalBlocker blockVariants(variants);
    languages->setCurrentIndex(languages->findData(choice.voiceId, kVoiceIdRole));
    variants->setCurrentIndex(std::max(0, variants->findData(choice.variant)));
}

void VoiceSelection::tryShownChoice(bool remember) {
    const Choice choice = shownChoice();
    const Ref<ISpeechVoiceCatalog> voices = catalog ? catalog() : nullptr;
    if (choice.voiceId.isEmpty() || !voices) return;
    if (choice.voiceId == taken.voiceId && choice.variant == taken.variant) return;
    const QString id =
        choice.variant.isEmpty() ? choice.voiceId : choice.voiceId + u'+' + choice.variant;
    const int number = ++lastTry;
    voices->LoadVoiceAsync(
        id, [receiver = QPointer<QObject>(this), choice, remember, number](CallStatus status) {
            onGuiThread(receiver, [receiver, choice, remember, status, number] {
                auto* self = static_cast<VoiceSelection*>(receiver.data());
                if (number != self->lastTry) return;  // picked over meanwhile
                if (status.ok)
                    self->take(choice, remember);
                else
                    self->refuse(choice, status.errorText);
            });
        });
}

void VoiceSelection::take(const Choice& choice, bool remember) {
    taken = choice;
    if (remember) {
        settings.setVoiceLanguage(choice.language);
        settings.setVoiceVariant(choice.variant);
    }
    emit pickSettled();
}

void VoiceSelection::refuse(const Choice& choice, const QString& reason) {
    // The voice before stays, in the lists too.
    if (taken.voiceId.isEmpty()) {
        const QSignalBlocker blockLanguages(languages);
        languages->setCurrentIndex(-1);
    } else {
        show(taken);
    }
    emit pickSettled();
    throw EOleException(
        tr("The voice \"%1\" could not be loaded: %2").arg(choice.description, reason));
}
