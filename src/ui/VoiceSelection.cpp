/*
 * Fills a language box and a variant box with the voices a catalogue reports, and turns what the
 * user picks or types into a voice that has really loaded. load() asks for the voices, receive()
 * shows one starting pair, and fillLists() adds the rest when a box is first used. Picks go
 * through tryShownChoice(), whose answer ends in take() or refuse(); only take() changes taken,
 * which voice() hands out. The catalogue's answers are queued to the GUI thread before they touch
 * the boxes or members.
 */
#include "ui/VoiceSelection.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QCollator>
#include <QComboBox>
#include <QCompleter>
#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QPointer>
#include <QProcessEnvironment>
#include <QScreen>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
#include <algorithm>

#include "language/DesktopLanguage.h"
#include "language/LanguageNames.h"
#include "platform/ErrorBoundary.h"
#include "platform/Errors.h"
#include "ui/RememberedSettings.h"

namespace {

constexpr int kVoiceIdRole = VoiceSelection::VoiceIdRole;
constexpr int kLanguageRole = VoiceSelection::LanguageRole;

/// Runs work on the GUI thread later, unless receiver is gone by then. Callable from any
/// thread: the catalogue answers on the engine's.
template <class Work>
void onGuiThread(const QPointer<QObject>& receiver, Work work) {
    QCoreApplication* application = QCoreApplication::instance();
    // Without an application object there is no event loop to queue on, so the work is dropped.
    if (!application) return;
    QMetaObject::invokeMethod(
        application,
        [receiver, work = std::move(work)]() mutable {
            // Tested when the queued work runs, not when it is posted, because receiver may be
            // destroyed in between. The queue is used even when the caller is on the GUI thread,
            // so work does not run from inside this call.
            if (receiver) guarded(std::move(work))();
        },
        Qt::QueuedConnection);
}

/// Variants in the order people look for them: the voice's own, male, female, the others.
int variantGroup(const QString& id) {
    // An empty id is group 0, "m1" or "m12" group 1 and "f5" group 2. The length limit and the
    // final digit keep other names out: "female1" starts with f and ends in a digit, but its 7
    // characters put it in group 3.
    if (id.isEmpty()) return 0;
    if (id.startsWith(u'm') && id.size() <= 3 && id.back().isDigit()) return 1;
    if (id.startsWith(u'f') && id.size() <= 3 && id.back().isDigit()) return 2;
    return 3;
}

/// Completes on an entry's search names but writes the name shown into the box.
class NameCompleter : public QCompleter {
public:
    using QCompleter::QCompleter;
    QString pathFromIndex(const QModelIndex& index) const override {
        // The base class would return the completion role's text, here a list of names joined by
        // line breaks, and the box would receive all of it.
        return index.data(Qt::DisplayRole).toString();
    }
};

void makeEditable(QComboBox* combo) {
    combo->setEditable(true);
    // Enter must not add the typed text as a new entry without a voice id; finishTyping() decides
    // what the text means.
    combo->setInsertPolicy(QComboBox::NoInsert);
    // The line inside the box takes the focus and has no name of its own. The name is copied once,
    // so combo must carry it before this call.
    combo->lineEdit()->setAccessibleName(combo->accessibleName());
}

/// Typing any part of a name finds it ("deu" finds "Deutsch (de)", "(pt" every Portuguese,
/// "franz" French on a German desktop). Made with the full lists: until then nothing is typed.
void makeSearchable(QComboBox* combo) {
    auto* completer = new NameCompleter(combo->model(), combo);
    completer->setCompletionRole(VoiceSelection::SearchNamesRole);
    completer->setCompletionMode(QCompleter::PopupCompletion);
    // The match runs over all of an entry's names at once. They are separated by line breaks,
    // which a one-line edit cannot hold, so typed text never matches across two names.
    completer->setFilterMode(Qt::MatchContains);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    combo->setCompleter(completer);  // the box deletes its own
}

/// The width a list needs to show every entry of combo uncut, with its scroll bar and frame.
int entriesWidth(const QComboBox* combo, const QAbstractItemView* list) {
    const QFontMetrics metrics = list->fontMetrics();
    int widest = 0;
    for (int i = 0; i < combo->count(); ++i)
        widest = std::max(widest, metrics.horizontalAdvance(combo->itemText(i)));
    const QStyle* style = list->style();
    // The item's own margins, as the views' delegates lay text out.
    const int margins = 2 * (style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1) +
                        2 * style->pixelMetric(QStyle::PM_MenuHMargin, nullptr, list) +
                        metrics.averageCharWidth();
    // With a widest text of 200, a focus margin of 2, a menu margin of 0, an average character of
    // 7, a scroll bar of 16 and a frame of 1, this gives 200 + (6 + 0 + 7) + 16 + 2 = 231 pixels.
    return widest + margins + list->verticalScrollBar()->sizeHint().width() +
           2 * list->frameWidth();
}

/// Moves a popup that reaches past the right of its screen back onto it.
void keepOnScreen(QWidget* popup) {
    const QScreen* screen = popup->screen();
    if (!screen) return;
    const QRect area = screen->availableGeometry();
    QRect frame = popup->geometry();
    // On a screen spanning 0 to 1919, a popup at 1800 that is 300 wide ends at 2099 and moves to
    // start at 1620. The left edge is checked last, so a popup wider than the screen keeps the
    // start of its names visible.
    if (frame.right() > area.right()) frame.moveRight(area.right());
    if (frame.left() < area.left()) frame.moveLeft(area.left());
    if (frame != popup->geometry()) popup->move(frame.topLeft());
}

}  // namespace

VoiceSelection::VoiceSelection(QComboBox* languageBox, QComboBox* variantBox, QCheckBox* detectBox,
                               QLabel* unavailableLabel, RememberedSettings& remembered,
                               QObject* parent)
    : QObject(parent),
      languages(languageBox),
      variants(variantBox),
      detect(detectBox),
      unavailable(unavailableLabel),
      settings(remembered) {
    makeEditable(languages);
    makeEditable(variants);
    // The boxes stay disabled until receive() has at least one voice that is not a variant.
    languages->setEnabled(false);
    variants->setEnabled(false);
    unavailable->hide();
    // Set before toggled is connected below, so showing the stored setting does not write it back.
    detect->setChecked(settings.detectParagraphLanguage());

    // Connected to activated, which reports the user's choices only. Rows set by code do not
    // arrive here, so receive() and finishTyping() call tryShownChoice() themselves.
    auto picked = [this] { tryShownChoice(true); };
    connect(languages, &QComboBox::activated, this, guarded(picked));
    connect(variants, &QComboBox::activated, this, guarded(picked));
    for (QComboBox* combo : {languages, variants}) {
        connect(combo->lineEdit(), &QLineEdit::editingFinished, this,
                guarded([this, combo] { finishTyping(combo); }));
        // The first use fills the lists: watched on the box and on the line inside it.
        combo->installEventFilter(this);
        combo->lineEdit()->installEventFilter(this);
    }
    connect(detect, &QCheckBox::toggled, this, [this](bool on) {
        guarded([this, on] { this->settings.setDetectParagraphLanguage(on); })();
    });
}

void VoiceSelection::load(CatalogSource source) {
    // The source is kept, not the catalogue: tryShownChoice() asks it again for each load. A
    // source that yields nothing leaves the boxes as they are.
    catalog = std::move(source);
    const Ref<ISpeechVoiceCatalog> catalogue = catalog ? catalog() : nullptr;
    if (!catalogue) return;
    catalogue->GetVoicesAsync(
        [receiver = QPointer<QObject>(this)](QList<VoiceDescription> voices, CallStatus status) {
            onGuiThread(receiver, [receiver, voices = std::move(voices), status] {
                static_cast<VoiceSelection*>(receiver.data())->receive(voices, status);
            });
        });
}

Ref<ISpeechObjectToken> VoiceSelection::voice() const {
    // Built from the last choice that loaded, not from what the boxes show, so a pick still
    // loading or refused does not affect it. Until a first load succeeds the result is empty.
    if (taken.voiceId.isEmpty()) return {};
    const QString id =
        taken.variant.isEmpty() ? taken.voiceId : taken.voiceId + u'+' + taken.variant;
    return std::make_shared<SpObjectToken>(id, taken.description);
}

bool VoiceSelection::detectLanguage() const {
    return detect->isChecked();
}

bool VoiceSelection::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::FocusIn:
        case QEvent::MouseButtonPress:
        case QEvent::Wheel:
            // The filter runs before the box handles the event, so the very click that opens the
            // list already finds it full, and the wheel has rows to move through.
            if (!filled) guarded([this] { fillLists(); })();
            break;
        case QEvent::Show:
            // A completer's list is as wide as its entries, which may take it past the screen.
            if (filled && (watched == languages->completer()->popup() ||
                           watched == variants->completer()->popup()))
                keepOnScreen(static_cast<QWidget*>(watched));
            break;
        default:
            break;
    }
    return QObject::eventFilter(watched, event);
}

QString VoiceSelection::entryName(const VoiceDescription& voice) const {
    // Voices that share a tag would share the language's name: each shows its own instead,
    // and the voice's id where even that is shared.
    int sameTag = 0, sameName = 0;
    // The voice counts itself, so 1 means unique. Two voices with one tag but different names give
    // sameTag 2 and sameName 1, and each shows its own name; if the names match too, sameName is 2
    // and the id is added.
    for (const VoiceDescription& other : known) {
        if (other.isVariant || other.language != voice.language) continue;
        ++sameTag;
        if (other.name == voice.name) ++sameName;
    }
    const QString own = LanguageNames::ownName(voice.language, voice.name);
    if (sameTag <= 1) return LanguageNames::displayName(voice.language, voice.name);
    if (sameName <= 1) return own;
    return QStringLiteral("%1 [%2]").arg(own, voice.id);
}

void VoiceSelection::receive(const QList<VoiceDescription>& voices, const CallStatus& status) {
    // Said at once, not first when Speak fails: why the lists stay empty (no speech data).
    unavailable->setText(status.errorText);
    unavailable->setVisible(!status.ok);
    known = voices;
    // A new set of voices makes the full lists stale; the next use of a box builds them again.
    filled = false;
    QStringList tags;
    for (const VoiceDescription& voice : known)
        if (!voice.isVariant) tags << voice.language;
    {
        // Clearing and adding rows moves the current index, and listeners to currentIndexChanged,
        // such as VoicePreview, would take that for a move by the user.
        const QSignalBlocker blockLanguages(languages);
        const QSignalBlocker blockVariants(variants);
        languages->clear();
        variants->clear();
    }
    languages->setEnabled(!tags.isEmpty());
    variants->setEnabled(!tags.isEmpty());
    if (tags.isEmpty()) {
        emit voicesListed();
        return;
    }
    // The remembered language, else the one that best speaks the desktop's; until the lists
    // are used, each holds that choice alone.
    QString tag = settings.voiceLanguage();
    if (!tags.contains(tag))
        tag = DesktopLanguage::bestVoice(
            DesktopLanguage::preferredTags(QProcessEnvironment::systemEnvironment()), tags);
    const VoiceDescription* language = nullptr;
    const VoiceDescription* variant = nullptr;
    for (const VoiceDescription& voice : known) {
        // These pointers lead into known, which must not change until the rows below are made. The
        // first voice with the tag wins; a remembered variant that is not listed leaves variant
        // null, shown as the default.
        if (!language && !voice.isVariant && voice.language == tag) language = &voice;
        if (!variant && voice.isVariant && voice.id == settings.voiceVariant()) variant = &voice;
    }
    // Falls back to the first voice if no tag matched. As tags is not empty, one exists, so
    // language can be dereferenced below.
    for (const VoiceDescription& voice : known) {
        if (!language && !voice.isVariant) language = &voice;
    }
    {
        const QSignalBlocker blockLanguages(languages);
        const QSignalBlocker blockVariants(variants);
        const QString name = entryName(*language);
        // addItem stores the id under Qt::UserRole, and the lookups read it back with
        // kVoiceIdRole, so the two roles must be the same.
        languages->addItem(name, language->id);
        languages->setItemData(0, language->language, kLanguageRole);
        languages->setItemData(0, name, SearchNamesRole);
        const QString variantText =
            variant ? LanguageNames::variantName(variant->name) : tr("Default");
        variants->addItem(variantText, variant ? variant->id : QString());
        variants->setItemData(0, variantText, SearchNamesRole);
        languages->setCurrentIndex(0);
        variants->setCurrentIndex(0);
    }
    // Not remembered: this may be a fallback, and saving it would overwrite the user's own choice.
    tryShownChoice(false);
    emit voicesListed();
}

void VoiceSelection::fillLists() {
    if (filled || known.isEmpty()) return;
    filled = true;
    struct Item {
        QString text;
        QString id;
        QString language;
        QString searchNames;
    };
    // Every name a language is known by here: as shown, the tag, espeak-ng's English name, and
    // its names in English and in the desktop's languages.
    QStringList searchLanguages{QStringLiteral("en")};
    searchLanguages += DesktopLanguage::preferredTags(QProcessEnvironment::systemEnvironment());
    std::vector<Item> languageItems;
    std::vector<Item> variantItems{{tr("Default"), {}, {}, tr("Default")}};
    for (const VoiceDescription& voice : known) {
        if (voice.isVariant) {
            const QString text = LanguageNames::variantName(voice.name);
            variantItems.push_back({text, voice.id, {}, text + u'\n' + voice.name});
            continue;
        }
        const QString text = entryName(voice);
        QStringList names{text, voice.language, QString(voice.name).replace(u'_', u' ')};
        names += LanguageNames::namesIn(voice.language, searchLanguages);
        names.removeDuplicates();
        languageItems.push_back({text, voice.id, voice.language, names.join(u'\n')});
    }
    QCollator collator;
    // Numbers inside names compare by value, so a name ending in 2 comes before the same name
    // ending in 10.
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::sort(languageItems.begin(), languageItems.end(),
              [&](const Item& a, const Item& b) { return collator.compare(a.text, b.text) < 0; });
    std::sort(variantItems.begin(), variantItems.end(), [&](const Item& a, const Item& b) {
        const int groupA = variantGroup(a.id), groupB = variantGroup(b.id);
        if (groupA != groupB) return groupA < groupB;
        return collator.compare(a.text, b.text) < 0;
    });

    // Read before the boxes are cleared, so the same pair can be found again by id at its new row.
    const Choice shown = shownChoice();
    const bool languageShown = languages->currentIndex() >= 0;
    {
        const QSignalBlocker blockLanguages(languages);
        const QSignalBlocker blockVariants(variants);
        languages->clear();
        for (const Item& item : languageItems) {
            const int row = languages->count();
            languages->addItem(item.text, item.id);
            languages->setItemData(row, item.language, kLanguageRole);
            languages->setItemData(row, item.searchNames, SearchNamesRole);
        }
        variants->clear();
        for (const Item& item : variantItems) {
            variants->addItem(item.text, item.id);
            variants->setItemData(variants->count() - 1, item.searchNames, SearchNamesRole);
        }
        // A box left empty by refuse() stays empty instead of showing a voice that was not loaded.
        languages->setCurrentIndex(languageShown ? languages->findData(shown.voiceId, kVoiceIdRole)
                                                 : -1);
        // findData gives -1 for a variant no longer listed; row 0 is the default, which the sort
        // puts first through its empty id.
        variants->setCurrentIndex(std::max(0, variants->findData(shown.variant)));
    }
    // The lists drop down as wide as their longest names, which the boxes themselves cut.
    for (QComboBox* combo : {languages, variants}) {
        makeSearchable(combo);
        combo->view()->setMinimumWidth(entriesWidth(combo, combo->view()));
        QAbstractItemView* found = combo->completer()->popup();
        found->setMinimumWidth(entriesWidth(combo, found));
        found->installEventFilter(this);
    }
    emit listsFilled();
}

void VoiceSelection::finishTyping(QComboBox* combo) {
    const QString text = combo->lineEdit()->text().trimmed();
    const int current = combo->currentIndex();
    // editingFinished also comes when the focus merely leaves, so unchanged text ends here.
    if (current >= 0 && text == combo->itemText(current)) return;
    // A whole name of a voice, in any language it is known by here, picks it.
    for (int i = 0; !text.isEmpty() && i < combo->count(); ++i) {
        const QStringList names = combo->itemData(i, SearchNamesRole).toString().split(u'\n');
        const bool named = std::any_of(names.begin(), names.end(), [&](const QString& name) {
            return name.compare(text, Qt::CaseInsensitive) == 0;
        });
        if (!named) continue;
        // This does not emit activated, hence the explicit try that follows. If several entries
        // share the name, the first row wins.
        combo->setCurrentIndex(i);
        tryShownChoice(true);
        return;
    }
    // Text that names no entry is replaced by the current entry's name, so the box does not show a
    // voice that is not selected.
    combo->lineEdit()->setText(current >= 0 ? combo->itemText(current) : QString());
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
    // The default variant has an empty id and adds nothing to the description.
    if (variant >= 0 && !variants->itemData(variant).toString().isEmpty()) {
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
    // Picking the voice already in use needs no load.
    if (choice.voiceId == taken.voiceId && choice.variant == taken.variant) return;
    // A voice id "de" with variant "f2" is loaded as "de+f2", the same form voice() builds.
    const QString id =
        choice.variant.isEmpty() ? choice.voiceId : choice.voiceId + u'+' + choice.variant;
    // Numbers the tries so that only the latest counts: if try 1 answers after try 2 has begun, 1
    // differs from lastTry and its result is ignored, whether it succeeded or failed.
    const int number = ++lastTry;
    voices->LoadVoiceAsync(
        id, [receiver = QPointer<QObject>(this), choice, remember, number](CallStatus status) {
            onGuiThread(receiver, [receiver, choice, remember, status, number] {
                auto* self = static_cast<VoiceSelection*>(receiver.data());
                if (!self || number != self->lastTry) return;  // gone, or picked over meanwhile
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
        // The language tag is saved, not the voice id; receive() looks the voice up by that tag.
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
    // Emitted before the throw, as nothing after it runs. The exception rises into the guarded
    // call that onGuiThread() makes.
    emit pickSettled();
    throw EOleException(
        tr("The voice \"%1\" could not be loaded: %2").arg(choice.description, reason));
}
