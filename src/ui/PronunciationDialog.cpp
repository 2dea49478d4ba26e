/*
 * Edits pronunciation entries in a table whose items are the only store: entries() rebuilds the
 * list from the cells. Rows come in through addRow() with the table's signals blocked, so whoever
 * calls it runs check() afterwards. A committed cell leads through itemChanged to check(), which
 * marks cells; text still being typed goes from CheckedTextDelegate to checkTyped(), which leaves
 * the cells alone. Import and export do their file work on a background thread and return through
 * the application's event queue, holding the dialog by QPointer because it may be gone by then.
 */
#include "ui/PronunciationDialog.h"

#include <algorithm>

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

#include "platform/BackgroundThreads.h"
#include "platform/ErrorBoundary.h"
#include "platform/MessageBoxes.h"

namespace {

/// The file says "all" for an entry of every language; the table shows it in the user's words
/// and keeps the tag itself in the item's UserRole.
const QString kEveryLanguage = QStringLiteral("all");

// A function rather than a constant, so the text is looked up at each call, with the translation
// then in force. The context is spelled out because a free function has no tr() of its own.
QString everyLanguageLabel() {
    return QCoreApplication::translate("PronunciationDialog", "all languages");
}

QString languageLabel(const QString& tag) {
    return tag == kEveryLanguage ? everyLanguageLabel() : tag;
}

// The way back from languageLabel(): " EN-us " becomes "en-us", while an empty text or the
// translated label, in upper or lower case, becomes "all".
QString languageTag(const QString& typed) {
    const QString tag = typed.trimmed().toLower();
    return tag.isEmpty() || tag == everyLanguageLabel().toLower() ? kEveryLanguage : tag;
}

QTableWidgetItem* languageItem(const QString& tag) {
    auto* item = new QTableWidgetItem(languageLabel(tag));
    item->setData(Qt::UserRole, tag);
    return item;
}

/// The language column edits in a combo box of every language and the voices' languages; any
/// tag may be typed.
class LanguageDelegate : public QStyledItemDelegate {
public:
    // The list is borrowed, not copied: setLanguages() changes it after the delegate is made, and
    // the next editor opened offers the new languages. It must live as long as editors can be
    // opened.
    LanguageDelegate(const QStringList* offered, QObject* parent)
        : QStyledItemDelegate(parent), choices(offered) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                          const QModelIndex&) const override {
        auto* combo = new QComboBox(parent);
        combo->setEditable(true);
        for (const QString& tag : *choices) combo->addItem(languageLabel(tag));
        return combo;
    }
    // In an editable combo box this sets the line's text even when the list lacks it, so a tag no
    // voice offers survives being opened for editing.
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        static_cast<QComboBox*>(editor)->setCurrentText(index.data().toString());
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override {
        // The tag first: the label's change is what the table reacts to.
        const QString tag = languageTag(static_cast<QComboBox*>(editor)->currentText());
        model->setData(index, tag, Qt::UserRole);
        // The label is made from the cleaned tag, not from the typed text: "EN" shows as "en", and
        // an emptied cell shows the label for all languages.
        model->setData(index, languageLabel(tag));
    }

private:
    const QStringList* choices;
};

/// What is written and how it is said edit in a line that is checked at each key, before
/// the cell is left.
class CheckedTextDelegate : public QStyledItemDelegate {
public:
    /// Told what is typed; true when the cell has a problem with it.
    using Typed = std::function<bool(const QModelIndex&, const QString&)>;
    CheckedTextDelegate(Typed typed, QObject* parent)
        : QStyledItemDelegate(parent), onTyped(std::move(typed)) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        // The base class picks the editor by the cell's value; for text it is a line edit. Another
        // kind of editor is returned as it is, without the check at each key.
        if (auto* line = qobject_cast<QLineEdit*>(editor)) {
            // A persistent index follows its row when rows above are added or removed, and turns
            // invalid when the row itself goes; a plain one could point at another entry by the
            // next key.
            const QPersistentModelIndex at(index);
            // textEdited comes only from the user's typing, not from the delegate filling the
            // line. With the line as context, the connection ends with the editor.
            connect(line, &QLineEdit::textEdited, line,
                    [typed = onTyped, at, line](const QString& text) {
                        guarded([&] {
                            // The line is marked, not the cell: changing the cell's data would
                            // put its old text back into the line.
                            if (at.isValid())
                                line->setStyleSheet(typed(at, text)
                                                        ? QStringLiteral("background: #ffcdd2;")
                                                        : QString());
                        })();
                    });
        }
        return editor;
    }

private:
    Typed onTyped;
};

// Without ItemIsEditable no text editor opens here; the flag lives in the check state alone, where
// entryAt() reads it.
QTableWidgetItem* flagItem(bool on) {
    auto* item = new QTableWidgetItem;
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    return item;
}

/// Where the entry's problem lies: the language, or what is written.
int problemColumn(const PronunciationEntry& entry) {
    // Asks problem() again with a language known to be good: if nothing is wrong then, the
    // language was to blame. So an entry with a bad language and a bad text is blamed on the text
    // first. The entry must have a problem, since a faultless one would come out as Language;
    // callers test that.
    PronunciationEntry withoutLanguage = entry;
    withoutLanguage.language = kEveryLanguage;
    if (withoutLanguage.problem().isEmpty()) return PronunciationDialog::Language;
    // A said text that opens with "[[" but does not count as phonemes is blamed on Said, unless
    // the written text is empty, which takes precedence.
    if (!entry.written.isEmpty() && entry.said.startsWith(u"[[") && !entry.saysPhonemes())
        return PronunciationDialog::Said;
    return PronunciationDialog::Written;
}

}  // namespace

PronunciationDialog::PronunciationDialog(const QList<PronunciationEntry>& entries, QWidget* parent)
    : QDialog(parent), languageChoices{kEveryLanguage} {
    setObjectName(QStringLiteral("PronunciationDialog"));
    setWindowTitle(tr("Pronunciations"));
    auto* layout = new QVBoxLayout(this);
    auto* caption = new QLabel(
        tr("How words, names and abbreviations are said. Say them as text, or as espeak-ng "
           "phonemes in [[…]]."),
        this);
    caption->setWordWrap(true);
    layout->addWidget(caption);

    table = new QTableWidget(0, ColumnCount, this);
    table->setObjectName(QStringLiteral("PronunciationTable"));
    table->setHorizontalHeaderLabels({tr("Written"), tr("Said"), tr("Language"), tr("Whole word"),
                                      tr("Match case"), tr("Regular expression")});
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setTabKeyNavigation(false);  // Tab leaves the table for the buttons
    // This includes a change of the current cell: a text or language cell opens its editor as soon
    // as the cursor reaches it. Code that calls setCurrentCell() relies on no more than that.
    table->setEditTriggers(QAbstractItemView::AllEditTriggers);
    table->horizontalHeader()->setSectionResizeMode(Written, QHeaderView::Stretch);
    table->horizontalHeader()->setSectionResizeMode(Said, QHeaderView::Stretch);
    // The flags' columns as wide as their captions, which are long in some languages.
    for (const int column : {int(WholeWord), int(MatchCase), int(Regex)})
        table->horizontalHeader()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    // The language's as wide as its list open for editing, with every language in words.
    QComboBox widest;
    widest.addItem(everyLanguageLabel());
    table->setColumnWidth(Language, std::max(table->horizontalHeader()->sectionSizeHint(Language),
                                             widest.sizeHint().width()));
    table->verticalHeader()->setVisible(false);
    // The table does not take ownership of a column's delegate, so each one gets the table as its
    // parent.
    table->setItemDelegateForColumn(Language, new LanguageDelegate(&languageChoices, table));
    const auto typed = [this](const QModelIndex& index, const QString& text) {
        return checkTyped(index.row(), index.column(), text);
    };
    table->setItemDelegateForColumn(Written, new CheckedTextDelegate(typed, table));
    table->setItemDelegateForColumn(Said, new CheckedTextDelegate(typed, table));
    layout->addWidget(table, 1);

    problemLabel = new QLabel(this);
    problemLabel->setObjectName(QStringLiteral("PronunciationProblem"));
    problemLabel->setWordWrap(true);
    problemLabel->setStyleSheet(QStringLiteral("color: #b00020;"));
    layout->addWidget(problemLabel);

    auto* row = new QHBoxLayout;
    addButton = new QPushButton(tr("&Add"), this);
    removeButton = new QPushButton(tr("&Remove"), this);
    sayButton = new QPushButton(tr("&Say It"), this);
    importButton = new QPushButton(tr("&Import…"), this);
    exportButton = new QPushButton(tr("&Export…"), this);
    for (QPushButton* button : {addButton, removeButton, sayButton, importButton, exportButton}) {
        // Push buttons in a dialog are auto-default, and Enter could then press one of these
        // instead of OK.
        button->setAutoDefault(false);
        row->addWidget(button);
    }
    row->addStretch(1);
    layout->addLayout(row);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);

    connect(addButton, &QPushButton::clicked, this, guarded(this, &PronunciationDialog::addEntry));
    connect(removeButton, &QPushButton::clicked, this,
            guarded(this, &PronunciationDialog::removeEntry));
    connect(sayButton, &QPushButton::clicked, this, guarded(this, &PronunciationDialog::sayEntry));
    connect(importButton, &QPushButton::clicked, this,
            guarded(this, &PronunciationDialog::importFile));
    connect(exportButton, &QPushButton::clicked, this,
            guarded(this, &PronunciationDialog::exportFile));
    connect(buttons, &QDialogButtonBox::accepted, this,
            guarded(this, &PronunciationDialog::accept));
    connect(buttons, &QDialogButtonBox::rejected, this, guarded([this] { reject(); }));
    // In the table, Insert adds an entry and Delete removes the selected one.
    auto* insertKey = new QAction(table);
    insertKey->setShortcut(QKeySequence(Qt::Key_Insert));
    // Works only while the table itself has the focus. In an open cell editor, Insert and Delete
    // keep their meaning for the text.
    insertKey->setShortcutContext(Qt::WidgetShortcut);
    table->addAction(insertKey);
    connect(insertKey, &QAction::triggered, this, guarded(this, &PronunciationDialog::addEntry));
    auto* deleteKey = new QAction(table);
    deleteKey->setShortcut(QKeySequence(Qt::Key_Delete));
    deleteKey->setShortcutContext(Qt::WidgetShortcut);
    table->addAction(deleteKey);
    connect(deleteKey, &QAction::triggered, this, guarded(this, &PronunciationDialog::removeEntry));
    // Checked as typed: every change of a cell.
    connect(table, &QTableWidget::itemChanged, this, guarded([this] { check(); }));

    // addRow() blocks the table's signals, so filling a long dictionary does not check the whole
    // table again for each cell; the one check() after the loop covers all rows.
    for (const PronunciationEntry& entry : entries) addRow(entry);
    check();
    // Room for the flags' captions and two text columns of a useful width.
    int flagsWidth = 0;
    for (const int column : {int(WholeWord), int(MatchCase), int(Regex)})
        flagsWidth += table->horizontalHeader()->sectionSizeHint(column);
    flagsWidth += table->columnWidth(Language);
    // Two text columns of 180 and 60 to spare, but at least 760: a flagsWidth of 300 gives 720 and
    // so 760, one of 400 gives 820.
    resize(std::max(760, flagsWidth + 2 * 180 + 60), 420);
    table->setFocus();
}

// "all" stays first whatever is passed. Several voices may share a language, so "de", "en", "en"
// becomes "all", "de", "en". An editor already open keeps its old list.
void PronunciationDialog::setLanguages(const QStringList& languages) {
    languageChoices = QStringList{kEveryLanguage} + languages;
    languageChoices.removeDuplicates();
}

void PronunciationDialog::addRow(const PronunciationEntry& entry) {
    // Keeps itemChanged from running check() on a half-filled row. Only the table's own signals
    // are blocked; its model still tells the view about the new row.
    const QSignalBlocker quiet(table);
    const int row = table->rowCount();
    table->insertRow(row);
    table->setItem(row, Written, new QTableWidgetItem(entry.written));
    table->setItem(row, Said, new QTableWidgetItem(entry.said));
    table->setItem(row, Language, languageItem(entry.language));
    table->setItem(row, WholeWord, flagItem(entry.wholeWord));
    table->setItem(row, MatchCase, flagItem(entry.matchCase));
    table->setItem(row, Regex, flagItem(entry.regex));
}

// A missing item reads as empty text or an unset flag, so a row without all its items still gives
// an entry.
PronunciationEntry PronunciationDialog::entryAt(int row) const {
    const auto text = [&](int column) {
        const QTableWidgetItem* item = table->item(row, column);
        return item ? item->text() : QString();
    };
    const auto flag = [&](int column) {
        const QTableWidgetItem* item = table->item(row, column);
        return item && item->checkState() == Qt::Checked;
    };
    PronunciationEntry entry;
    entry.written = text(Written);
    entry.said = text(Said);
    const QTableWidgetItem* language = table->item(row, Language);
    // Read from the UserRole, because the visible label is translated. A missing item gives an
    // empty text, which languageTag() turns into "all".
    entry.language = languageTag(language ? language->data(Qt::UserRole).toString() : QString());
    entry.wholeWord = flag(WholeWord);
    entry.matchCase = flag(MatchCase);
    entry.regex = flag(Regex);
    return entry;
}

// Holds what the cells hold: text in an editor not yet committed is not part of it.
QList<PronunciationEntry> PronunciationDialog::entries() const {
    QList<PronunciationEntry> all;
    for (int row = 0; row < table->rowCount(); ++row) all.append(entryAt(row));
    return all;
}

bool PronunciationDialog::check() {
    // Setting the background and tooltip changes the items, and the resulting itemChanged would
    // call check() again from within itself.
    const QSignalBlocker quiet(table);
    QString first;
    int firstRow = -1;
    for (int row = 0; row < table->rowCount(); ++row) {
        const PronunciationEntry entry = entryAt(row);
        const QString problem = entry.problem();
        // No column is -1, so for a faultless row the loop below clears the marks left by an
        // earlier check.
        const int marked = problem.isEmpty() ? -1 : problemColumn(entry);
        for (int column : {int(Written), int(Said), int(Language)}) {
            QTableWidgetItem* item = table->item(row, column);
            if (!item) continue;
            item->setData(Qt::BackgroundRole,
                          column == marked ? QColor(255, 205, 210) : QVariant());
            item->setToolTip(column == marked ? problem : QString());
        }
        // Only the first problem goes to the label, counted from 1: row 0 is "Entry 1". Later ones
        // are still marked in their cells.
        if (!problem.isEmpty() && firstRow < 0) {
            firstRow = row;
            first = tr("Entry %1: %2").arg(row + 1).arg(problem);
        }
    }
    problemLabel->setText(first);
    return firstRow < 0;
}

// Works on a copy of the entry with the typed text put in, for the Written and Said columns only.
// The label then speaks of this row alone until the next check(). It shows a problem that lies in
// another column too, but the result is true only when the typed column is to blame.
bool PronunciationDialog::checkTyped(int row, int column, const QString& text) {
    PronunciationEntry entry = entryAt(row);
    (column == Written ? entry.written : entry.said) = text;
    const QString problem = entry.problem();
    problemLabel->setText(problem.isEmpty() ? QString()
                                            : tr("Entry %1: %2").arg(row + 1).arg(problem));
    return !problem.isEmpty() && problemColumn(entry) == column;
}

QString PronunciationDialog::problemShown() const {
    return problemLabel->text();
}

void PronunciationDialog::accept() {
    if (!check()) {
        // Refused: the first entry with a problem gets the cursor.
        for (int row = 0; row < table->rowCount(); ++row)
            if (!entryAt(row).problem().isEmpty()) {
                table->setCurrentCell(row, problemColumn(entryAt(row)));
                break;
            }
        table->setFocus();
        return;
    }
    // Reached only with every row faultless; the dialog closes as accepted and its caller then
    // reads entries().
    QDialog::accept();
}

void PronunciationDialog::addEntry() {
    addRow(PronunciationEntry{});
    const int row = table->rowCount() - 1;
    // Before the editor opens: check() changes the cells' data, which would put the old text back
    // into an open line.
    check();
    table->setFocus();
    table->setCurrentCell(row, Written);
    table->editItem(table->item(row, Written));
}

void PronunciationDialog::removeEntry() {
    const int row = table->currentRow();
    if (row < 0) return;
    table->removeRow(row);
    const int rows = table->rowCount();
    // The cursor stays at the same place, now the following entry. Removing row 2 of three leaves
    // two rows, so it moves to row 1.
    if (rows > 0) table->setCurrentCell(row < rows ? row : rows - 1, Written);
    // The entries below have moved up, so the number shown with a problem may have changed, or the
    // problem may be gone with its row.
    check();
    table->setFocus();
}

void PronunciationDialog::sayEntry() {
    const int row = table->currentRow();
    if (row < 0) return;
    const PronunciationEntry entry = entryAt(row);
    if (entry.said.isEmpty()) return;
    emit sayRequested(entry);
}

// An entry replaced keeps its place in the table. Appended entries are searched as well, so when
// the imported list holds the same key twice, the later one wins.
void PronunciationDialog::merge(const QList<PronunciationEntry>& imported) {
    QList<PronunciationEntry> current = entries();
    for (const PronunciationEntry& entry : imported) {
        const auto same = std::find_if(current.begin(), current.end(), [&](const auto& there) {
            return there.written == entry.written && there.language == entry.language &&
                   there.regex == entry.regex && there.matchCase == entry.matchCase &&
                   there.wholeWord == entry.wholeWord;
        });
        if (same != current.end())
            *same = entry;
        else
            current.append(entry);
    }
    {
        // The table is emptied and rebuilt from the merged list. The blocker covers just the
        // emptying, as addRow() brings its own.
        const QSignalBlocker quiet(table);
        table->setRowCount(0);
    }
    for (const PronunciationEntry& entry : current) addRow(entry);
    check();
}

void PronunciationDialog::importFile() {
    const QString path = QFileDialog::getOpenFileName(this, tr("Import Pronunciations"), QString(),
                                                      tr("Pronunciations (*.tsv);;All files (*)"));
    if (path.isEmpty()) return;
    // Read off this thread: the file may be large.
    QPointer<PronunciationDialog> dialog(this);
    // Prevents a second import while this one runs; the queued call enables the button again
    // before it looks at the result, so a failed read does not leave it disabled.
    importButton->setEnabled(false);
    BackgroundThreads::instance().start([dialog, path] {
        auto content = std::make_shared<PronunciationFileContent>();
        const QString failure = PronunciationFile::read(path, *content);
        // Sent to the application object, which outlives the dialog. The QPointer is tested on the
        // GUI thread, where the dialog is destroyed, so it cannot vanish between the test and its
        // use.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [dialog, path, content, failure] {
                guarded([&] {
                    if (!dialog) return;
                    dialog->importButton->setEnabled(true);
                    if (!failure.isEmpty()) {
                        showErrorMessage(tr("\"%1\" could not be read: %2").arg(path, failure));
                        return;
                    }
                    // Damaged lines do not stop the import: the entries that were read are merged
                    // first, then the lines are reported.
                    dialog->merge(content->entries);
                    if (!content->damagedLines.isEmpty())
                        showErrorMessage(content->damagedLines.join(u'\n'));
                })();
            },
            Qt::QueuedConnection);
    });
}

void PronunciationDialog::exportFile() {
    QString path = QFileDialog::getSaveFileName(this, tr("Export Pronunciations"),
                                                QLatin1String(PronunciationFile::kFileName),
                                                tr("Pronunciations (*.tsv);;All files (*)"));
    if (path.isEmpty()) return;
    // Copied here because widgets may be read only on the GUI thread. Edits made while the file is
    // being written are not in it.
    const QList<PronunciationEntry> all = entries();
    QPointer<PronunciationDialog> dialog(this);
    exportButton->setEnabled(false);
    BackgroundThreads::instance().start([dialog, path, all] {
        const QString failure = PronunciationFile::write(path, all);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [dialog, path, failure] {
                guarded([&] {
                    // Only the button needs the dialog; a failed write is reported even after it
                    // was closed, whereas an import drops its result then.
                    if (dialog) dialog->exportButton->setEnabled(true);
                    if (!failure.isEmpty())
                        showErrorMessage(tr("The pronunciations could not be saved as \"%1\": %2")
                                             .arg(path, failure));
                })();
            },
            Qt::QueuedConnection);
    });
}
