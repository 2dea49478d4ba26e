// What was said: the history page, Repeat Last (F8), the history file (kept by
// HistoryFileQueue off the window's thread), Enter in the phrase input, and the echo while
// typing (EchoWhileTyping).
#include <QAction>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QStatusBar>
#include <QTabWidget>

#include "platform/ErrorBoundary.h"
#include "platform/Errors.h"
#include "platform/MessageBoxes.h"
#include "speech/SpeechLib_TLB.h"
#include "ui/EchoWhileTyping.h"
#include "ui/HistoryFileQueue.h"
#include "ui/IconGroupBox.h"
#include "ui/Metrics.h"
#include "ui/PhraseFileQueue.h"
#include "ui/RememberedSettings.h"
#include "ui/Unit1.h"
#include "ui/VoiceSelection.h"

namespace {

constexpr int StatusMessageMs = 5000;

// Hands the key presses of a widget to a function, which returns true for those it took.
class KeyFilter : public QObject {
public:
    KeyFilter(QWidget* watched, std::function<bool(const QKeyEvent&)> take)
        : QObject(watched), took(std::move(take)) {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress && took(*static_cast<QKeyEvent*>(event))) return true;
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<bool(const QKeyEvent&)> took;
};

}  // namespace

void TForm1::buildHistoryPage() {
    TabSheet5 = new QWidget;
    TabSheet5->setObjectName(QStringLiteral("TabSheet5"));
    //: The page listing what was said, newest first.
    PageControl2->addTab(TabSheet5, tr("History"));
    auto* column = new QVBoxLayout(TabSheet5);
    column->setContentsMargins(0, scaled(2), 0, 0);
    column->setSpacing(scaled(2));
    ListBox2 = new QListWidget(TabSheet5);
    ListBox2->setObjectName(QStringLiteral("ListBox2"));
    ListBox2->setFont(tahoma(12));
    ListBox2->setAccessibleName(tr("What was said"));
    ListBox2->setTextElideMode(Qt::ElideRight);
    ListBox2->setCursor(Qt::PointingHandCursor);
    column->addWidget(ListBox2, 1);
    auto* row = new QHBoxLayout;
    BitBtn18 = new QPushButton(tr("Add to &Phrases"), TabSheet5);
    BitBtn18->setObjectName(QStringLiteral("BitBtn18"));
    BitBtn18->setFont(tahoma(13));
    row->addWidget(BitBtn18);
    row->addStretch(1);
    column->addLayout(row);

    auto listCommand = [this](const char* name, const QString& caption) {
        auto* action = new QAction(caption, ListBox2);
        action->setObjectName(QLatin1String(name));
        action->setShortcutContext(Qt::WidgetShortcut);
        ListBox2->addAction(action);
        return action;
    };
    SpeakHistory1 = listCommand("SpeakHistory1", tr("&Speak"));
    SpeakHistory1->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    AddToPhrases1 = listCommand("AddToPhrases1", tr("Add to &Phrases"));
    ListBox2->setContextMenuPolicy(Qt::ActionsContextMenu);

    // Keys nothing else in the window takes (see the README's tables).
    RepeatLast1 = new QAction(tr("&Repeat Last"), this);
    RepeatLast1->setObjectName(QStringLiteral("RepeatLast1"));
    RepeatLast1->setShortcut(QKeySequence(Qt::Key_F8));
    RepeatLast1->setShortcutContext(Qt::ApplicationShortcut);
    Tools1->addAction(RepeatLast1);
}

void TForm1::buildHistorySettings() {
    // The group grows with what it holds.
    GroupBox4->setMinimumHeight(0);
    GroupBox4->setMaximumHeight(QWIDGETSIZE_MAX);
    auto* rows = GroupBox4->layout();
    CheckBox3 = new QCheckBox(tr("&Keep history"), GroupBox4);
    CheckBox3->setObjectName(QStringLiteral("CheckBox3"));
    CheckBox3->setFont(tahoma(15));
    rows->addWidget(CheckBox3);
    BitBtn19 = new QPushButton(tr("Clear H&istory…"), GroupBox4);
    BitBtn19->setObjectName(QStringLiteral("BitBtn19"));
    BitBtn19->setFont(tahoma(13));
    rows->addWidget(BitBtn19);
    auto* echoRow = new QHBoxLayout;
    //: Speaking back what is typed: off, each letter, word or sentence.
    Label14 = new QLabel(tr("E&cho:"), GroupBox4);
    Label14->setObjectName(QStringLiteral("Label14"));
    Label14->setFont(tahoma(15));
    ComboBox4 = new QComboBox(GroupBox4);
    ComboBox4->setObjectName(QStringLiteral("ComboBox4"));
    ComboBox4->setFont(tahoma(13));
    ComboBox4->setAccessibleName(tr("Echo while typing"));
    //: Echo while typing: none.
    ComboBox4->addItem(tr("Off"), TypingEcho::modeName(EchoMode::Off));
    ComboBox4->addItem(tr("Letters"), TypingEcho::modeName(EchoMode::Letters));
    ComboBox4->addItem(tr("Words"), TypingEcho::modeName(EchoMode::Words));
    ComboBox4->addItem(tr("Sentences"), TypingEcho::modeName(EchoMode::Sentences));
    Label14->setBuddy(ComboBox4);
    echoRow->addWidget(Label14);
    echoRow->addWidget(ComboBox4, 1);
    static_cast<QVBoxLayout*>(rows)->addLayout(echoRow);

    // The echo's own voice takes the window's voice (without detection: a word is too short),
    // rate and volume; the voice is handed over only when it changed.
    Echo = new EchoWhileTyping(
        this, [this, given = Ref<ISpeechObjectToken>()](TSpVoice& voice) mutable {
            voice.SetRate(TrackBar2->value());
            voice.SetVolume(TrackBar1->value());
            if (Ref<ISpeechObjectToken> chosen = Voices->voice(); chosen && chosen != given) {
                voice.SetVoice(chosen);
                given = chosen;
            }
        });
    Echo->setObjectName(QStringLiteral("Echo"));
    Echo->watch(Memo1);
    Echo->watch(Edit1);
    historyFile = new HistoryFileQueue(this);
}

void TForm1::connectHistory() {
    CheckBox3->setChecked(settings->keepHistory());
    const EchoMode echo = TypingEcho::modeNamed(settings->echoMode());
    ComboBox4->setCurrentIndex(int(echo));
    Echo->setMode(echo);

    connect(RepeatLast1, &QAction::triggered, this, guarded(this, &TForm1::RepeatLast1Click));
    connect(ListBox2, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        guarded([this, item] { SpeakHistoryEntry(ListBox2->row(item)); })();
    });
    connect(SpeakHistory1, &QAction::triggered, this,
            guarded([this] { SpeakHistoryEntry(ListBox2->currentRow()); }));
    connect(AddToPhrases1, &QAction::triggered, this, guarded(this, &TForm1::AddToPhrases1Click));
    connect(BitBtn18, &QPushButton::clicked, this, guarded(this, &TForm1::AddToPhrases1Click));
    connect(CheckBox3, &QCheckBox::toggled, this,
            [this](bool keep) { guarded([this, keep] { CheckBox3Click(keep); })(); });
    connect(BitBtn19, &QPushButton::clicked, this, guarded(this, &TForm1::BitBtn19Click));
    connect(ComboBox4, &QComboBox::currentIndexChanged, this, [this](int index) {
        guarded([this, index] {
            const QString name = ComboBox4->itemData(index).toString();
            Echo->setMode(TypingEcho::modeNamed(name));
            settings->setEchoMode(name);
        })();
    });
    connect(Echo, &EchoWhileTyping::stopped, this, [this](const QString& reason) {
        guarded([this, reason] {
            // For this run only: the remembered choice stays, for when the sound is back.
            const QSignalBlocker quiet(ComboBox4);
            ComboBox4->setCurrentIndex(int(EchoMode::Off));
            statusBar()->showMessage(tr("The echo is off: %1").arg(reason));
        })();
    });
    connect(historyFile, &HistoryFileQueue::finished, this,
            guarded(this, &TForm1::showHistoryFileResult));
    // Add stays on the keyboard: Ctrl+Enter in the input (Enter speaks it).
    new KeyFilter(Edit1, [this](const QKeyEvent& key) {
        const bool enter = key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter;
        if (!enter || (key.modifiers() & ~Qt::KeypadModifier) != Qt::ControlModifier) return false;
        guarded(this, &TForm1::BitBtn7Click)();
        return true;
    });
    BitBtn7->setToolTip(tr("Add New String (Ctrl+Enter)"));
    BitBtn7->setAccessibleName(BitBtn7->toolTip());
}

void TForm1::setHistoryFolder(const QString& folder) {
    historyFolder = folder;
    historyRead = folder.isEmpty() || !settings->keepHistory();
    // Asked from the loop, once the window is shown: the worker reading the file takes no
    // processor time from building and showing it.
    if (!historyRead)
        QMetaObject::invokeMethod(this, guarded([this] { historyFile->load(historyFilePath()); }),
                                  Qt::QueuedConnection);
}

QString TForm1::historyFilePath() const {
    if (historyFolder.isEmpty()) return {};
    return QDir(historyFolder).absoluteFilePath(QStringLiteral("history.tsv"));
}

void TForm1::recordUtterance(const QString& text) {
    if (text.trimmed().isEmpty()) return;  // the history keeps no blank text
    const bool merges = !history.isEmpty() && history.entries().first().text == text;
    history.record(text, QDateTime::currentDateTimeUtc());
    // Only the row that changed: a long list is not made again at each utterance.
    const QString caption =
        historyCaption(history.entries().first(), QLocale(), QDate::currentDate());
    if (merges && ListBox2->count() > 0) {
        ListBox2->item(0)->setText(caption);
    } else {
        ListBox2->insertItem(0, caption);
        while (ListBox2->count() > history.entries().size())
            delete ListBox2->takeItem(ListBox2->count() - 1);
    }
    saveHistory();
}

void TForm1::saveHistory() {
    if (historyFolder.isEmpty() || !historyRead || !settings->keepHistory()) return;
    historyFile->save(historyFilePath(), history.entries());
}

void TForm1::showHistoryFileResult(const HistoryFileResult& result) {
    using Kind = HistoryFileResult::Kind;
    // A failed read leaves the file alone for this run: writing would lose what is in it.
    if (result.kind == Kind::Load && !historyRead && result.error.isEmpty()) {
        const qsizetype saidMeanwhile = history.entries().size();
        history.appendOlder(result.entries);
        historyRead = true;
        // The captions were made with the entries, off this thread.
        ListBox2->addItems(result.captions.first(history.entries().size() - saidMeanwhile));
        if (saidMeanwhile == 0 && ListBox2->count() > 0) ListBox2->setCurrentRow(0);
        if (saidMeanwhile > 0) saveHistory();
        if (result.skipped > 0)
            statusBar()->showMessage(
                tr("Damaged lines of the history file were left out: %1.").arg(result.skipped),
                StatusMessageMs);
    }
    if (historyFile->pending() == 0) emit historyFileDone();
    if (result.error.isEmpty()) return;
    if (result.kind == Kind::Save && std::exchange(historyFailureShown, true)) return;
    throw EInOutError(result.error);
}

void TForm1::RepeatLast1Click() {
    if (history.isEmpty()) {
        statusBar()->showMessage(tr("Nothing has been said yet."), StatusMessageMs);
        return;
    }
    SpeakPhrase(history.entries().first().text);
}

void TForm1::SpeakHistoryEntry(int row) {
    if (row < 0 || row >= history.entries().size()) return;
    // Taken out here, and recorded as the newest when spoken.
    const SpokenEntry entry = history.take(row);
    delete ListBox2->takeItem(row);
    SpeakPhrase(entry.text);
    ListBox2->setCurrentRow(0);
}

void TForm1::AddToPhrases1Click() {
    const int row = ListBox2->currentRow();
    if (row < 0 || row >= history.entries().size()) return;
    phraseFile->add(currentCategory, history.entries()[row].text);
}

void TForm1::CheckBox3Click(bool keep) {
    settings->setKeepHistory(keep);
    if (historyFolder.isEmpty()) return;
    if (keep) {
        historyRead = true;  // what this run said is the history from now on
        saveHistory();
    } else {
        historyFile->remove(historyFilePath());
    }
}

void TForm1::BitBtn19Click() {
    if (!askQuestion(tr("Clear the history of what was said? Entries in it: %1.")
                         .arg(history.entries().size()),
                     this))
        return;
    history.clear();
    ListBox2->clear();
    // A file still being read is emptied all the same.
    historyRead = true;
    saveHistory();
}

void TForm1::Edit1Enter() {
    const QString text = Edit1->text();
    if (text.trimmed().isEmpty()) return;
    SpeakPhrase(text);
    // Typing replaces it; Add (Ctrl+Enter) still finds it there.
    Edit1->selectAll();
}
