// The phrase pages: the predefined board and the user's own lists, one phrase file per
// category ("Own Strings.pctalk" the default). The files' work (read, sort, rewrite, and
// making, renaming and deleting categories) runs in PhraseFileQueue, off the window's thread;
// the grid and the category list are filled when its results arrive. The hidden ListBox1 is
// kept for its place in the window and stays empty.
#include <malloc.h>
#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTabWidget>
#include <QTimer>

#include "platform/ErrorBoundary.h"
#include "platform/Errors.h"
#include "platform/MessageBoxes.h"
#include "text/PhraseCategories.h"
#include "text/PhraseStore.h"
#include "ui/PhraseFileQueue.h"
#include "ui/RememberedSettings.h"
#include "ui/StringGrid.h"
#include "ui/Unit1.h"
#include "ui/WordPrediction.h"

void TForm1::buildPhraseCommands() {
    auto gridCommand = [this](const char* name, const QString& caption, const QKeySequence& key) {
        auto* action = new QAction(caption, StringGrid1);
        action->setObjectName(QLatin1String(name));
        action->setShortcut(key);
        // Only while the grid has the focus: in the input line, Delete and F2 stay its own.
        action->setShortcutContext(Qt::WidgetShortcut);
        StringGrid1->addAction(action);
        return action;
    };
    SpeakPhrase1 = gridCommand("SpeakPhrase1", tr("&Speak"), {});
    EditPhrase1 = gridCommand("EditPhrase1", tr("&Edit…"), QKeySequence(Qt::Key_F2));
    DeletePhrase1 = gridCommand("DeletePhrase1", tr("&Delete"), QKeySequence(Qt::Key_Delete));
    StringGrid1->setContextMenuPolicy(Qt::ActionsContextMenu);

    UndoDelete1 = new QAction(tr("Undo Delete"), TabSheet3);
    UndoDelete1->setObjectName(QStringLiteral("UndoDelete1"));
    UndoDelete1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    UndoDelete1->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    TabSheet3->addAction(UndoDelete1);

    // Ctrl and a digit: keys no menu and no editing control of the window takes.
    for (int row = 0; row < 9; ++row) {
        auto* action = new QAction(this);
        action->setObjectName(QStringLiteral("SpeakPhraseKey%1").arg(row + 1));
        action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key(Qt::Key_1 + row)));
        action->setShortcutContext(Qt::WindowShortcut);
        addAction(action);
        connect(action, &QAction::triggered, this,
                guarded([this, row] { SpeakPhraseNumber(row); }));
        PhraseKeys.push_back(action);
    }
}

void TForm1::Button2Click(QObject* Sender) {
    auto* button = qobject_cast<QPushButton*>(Sender);
    if (!button) throw EInvalidCast(tr("Invalid class typecast"));
    SpeakPhrase(button->text());
}

void TForm1::ColumnFit() {
    StringGrid1->setDefaultColumnWidth(StringGrid1->width() - 30);
}

void TForm1::showPhrasePage() {
    ColumnFit();
    // Showing the grid brings its pages forward: a refresh ends with the phrase page in view.
    StringGrid1->show();
    Panel13->show();
    PageControl2->setCurrentWidget(TabSheet3);
    PageControl1->setCurrentWidget(TabSheet2);
}

void TForm1::BitBtn9Click() {
    showPhrasePage();
    phraseFile->refresh(currentCategory);
}

void TForm1::BitBtn7Click() {
    const QString phrase = Edit1->text();
    if (phrase.isEmpty()) return;
    // Emptied now, so the next phrase can be typed while this one is written; given back if
    // it could not be added.
    Edit1->clear();
    phraseFile->add(currentCategory, phrase);
}

void TForm1::BitBtn11Click() {
    const QString phrase = Edit1->text();
    if (phrase.isEmpty()) return;
    // Emptied now, so a second click cannot remove a second copy; given back if it was not
    // in the file.
    Edit1->clear();
    phraseFile->remove(currentCategory, phrase, true);
}

void TForm1::SpeakPhrase1Click() {
    const int row = StringGrid1->currentIndex().row();
    if (row >= 0) SpeakPhrase(StringGrid1->Cell(row));
}

void TForm1::EditPhrase1Click() {
    const QModelIndex current = StringGrid1->currentIndex();
    if (current.isValid() && !StringGrid1->Cell(current.row()).isEmpty())
        StringGrid1->edit(current);
}

void TForm1::DeletePhrase1Click() {
    const int row = StringGrid1->currentIndex().row();
    const QString phrase = row >= 0 ? StringGrid1->Cell(row) : QString();
    if (phrase.isEmpty()) return;
    phraseFile->remove(currentCategory, phrase, false);
}

void TForm1::StringGrid1EditCell(int ARow, const QString& text) {
    const QString phrase = StringGrid1->Cell(ARow);
    if (phrase.isEmpty()) return;
    if (text.trimmed().isEmpty()) {
        showInformationMessage(
            tr("A phrase cannot be empty: \"%1\" is kept. To remove it, press Delete.")
                .arg(phrase));
        return;
    }
    phraseFile->replace(currentCategory, phrase, text);
}

void TForm1::UndoDelete1Click() {
    if (!lastDeleted) return;
    // Taken now, so a second Ctrl+Z cannot put it back twice; kept again if it fails.
    const DeletedPhrase deleted = *std::exchange(lastDeleted, std::nullopt);
    phraseFile->restore(deleted.category, deleted.phrase);
}

void TForm1::SpeakPhraseNumber(int row) {
    if (row >= StringGrid1->RowCount()) return;
    const QString phrase = StringGrid1->Cell(row);
    if (!phrase.isEmpty()) SpeakPhrase(phrase);
}

QString TForm1::categoryCaption(const QString& name) const {
    //: The first category of phrases, kept in the file "Own Strings.pctalk".
    return name == PhraseCategories::defaultName() ? tr("Own Strings") : name;
}

QStringList TForm1::categoryNamesTaken() const {
    QStringList taken = categories;
    taken << categoryCaption(PhraseCategories::defaultName());
    return taken;
}

void TForm1::showCategories() {
    // Filling the list chooses nothing: only the user's choice switches the category.
    const QScopedValueRollback filling(fillingCategories, true);
    ComboBox3->clear();
    for (const QString& name : categories) ComboBox3->addItem(categoryCaption(name), name);
    ComboBox3->setCurrentIndex(std::max(0, int(categories.indexOf(currentCategory))));
}

void TForm1::setCategory(const QString& name) {
    const bool isDefault = name == PhraseCategories::defaultName();
    BitBtn16->setEnabled(!isDefault);
    BitBtn17->setEnabled(!isDefault);
    if (name == currentCategory) return;
    currentCategory = name;
    showCategories();
    settings->setPhraseCategory(name);
}

void TForm1::ComboBox3Change(int index) {
    if (fillingCategories || index < 0) return;
    const QString name = ComboBox3->itemData(index).toString();
    if (name.isEmpty() || name == currentCategory) return;
    setCategory(name);
    phraseFile->refresh(name);
}

void TForm1::BitBtn15Click() {
    const std::optional<QString> typed = askText(tr("Name of the new category:"), {}, this);
    if (!typed) return;
    const QString name = typed->trimmed();
    if (const QString problem = PhraseCategories::problemWith(name, categoryNamesTaken());
        !problem.isEmpty()) {
        showInformationMessage(problem);
        return;
    }
    phraseFile->createCategory(name);
}

void TForm1::BitBtn16Click() {
    const QString from = currentCategory;
    if (from == PhraseCategories::defaultName()) return;
    const std::optional<QString> typed =
        askText(tr("New name of the category \"%1\":").arg(from), from, this);
    if (!typed) return;
    const QString name = typed->trimmed();
    if (name == from) return;
    if (const QString problem = PhraseCategories::problemWith(name, categoryNamesTaken(), from);
        !problem.isEmpty()) {
        showInformationMessage(problem);
        return;
    }
    phraseFile->renameCategory(from, name);
}

void TForm1::BitBtn17Click() {
    const QString name = currentCategory;
    if (name == PhraseCategories::defaultName()) return;
    int count = 0;
    for (int row = 0; row < StringGrid1->RowCount(); ++row)
        if (!StringGrid1->Cell(row).isEmpty()) ++count;
    if (!askQuestion(
            tr("Delete the category \"%1\" and the phrases in it (%2)?").arg(name).arg(count),
            this))
        return;
    phraseFile->deleteCategory(name);
}

void TForm1::showPhraseFileResult(const PhraseFileResult& result) {
    using Kind = PhraseFileResult::Kind;
    const bool added = result.kind == Kind::Add && result.changed;
    const bool fromInput =
        result.kind == Kind::Add || (result.kind == Kind::Delete && result.fromInput);
    if (fromInput && !result.changed && Edit1->text().isEmpty()) Edit1->setText(result.phrase);
    if (result.kind == Kind::Delete && result.changed)
        lastDeleted = DeletedPhrase{result.category, result.phrase};
    if (result.kind == Kind::Undo && !result.changed)
        lastDeleted = DeletedPhrase{result.category, result.phrase};
    if (!result.categories.isEmpty() && result.categories != categories) {
        categories = result.categories;
        showCategories();
    }
    // The user's own phrases are what they say: the model learns them.
    if (result.kind == Kind::Add && result.changed) Prediction->learnPhrase(result.phrase);
    if (result.kind == Kind::Edit && result.changed) Prediction->learnPhrase(result.replacement);
    if (result.listed) Prediction->learnCategory(result.category, result.phrases);
    if (result.listed) {
        unshownPhrases = result.phrases;
        unshownCategory = result.category;
    }
    // The latest list wins: a list is shown once no later job is still on its way, so a quick
    // run of Adds and Refreshes fills the grid once, with the file as the last of them left it.
    if (phraseFile->pending() == 0) {
        if (unshownPhrases) {
            StringGrid1->setRows(*std::exchange(unshownPhrases, std::nullopt));
            setCategory(unshownCategory);
            // Reading and sorting a long list leaves many small blocks free; hand them back to
            // the system once the result carrying the list has gone too, after this event.
            QTimer::singleShot(0, this, guarded([] { malloc_trim(0); }));
        }
        emit phrasesRefreshed();
    }
    if (added) showPhrasePage();
    if (result.error) std::rethrow_exception(result.error);  // to the application's handler
    // A row deleted from the grid says nothing when it went: the grid shows it, and Ctrl+Z
    // brings it back.
    if (result.kind == Kind::Delete && (result.fromInput || !result.changed))
        showInformationMessage(result.changed ? tr("String successfully deleted")
                                              : tr("String does not exist"));
    if (result.kind == Kind::Edit && result.duplicate)
        showInformationMessage(tr("The phrase \"%1\" is in the list already.")
                                   .arg(PhraseStore::asOneLine(result.replacement)));
    else if (result.kind == Kind::Edit && !result.changed)
        showInformationMessage(tr("String does not exist"));
}

void TForm1::StringGrid1SelectCell(int /*ACol*/, int ARow) {
    SpeakPhrase(StringGrid1->Cell(ARow));
}
