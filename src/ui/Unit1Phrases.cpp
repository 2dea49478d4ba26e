// The phrase pages: the predefined board and the user's own list in "Own Strings.pctalk".
// The list's file work (read, sort, rewrite) runs in PhraseFileQueue, off the window's thread;
// the grid is filled when its result arrives. The hidden ListBox1 is kept for its place in the
// window and stays empty.
#include <malloc.h>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include "platform/ErrorBoundary.h"
#include "platform/Errors.h"
#include "platform/MessageBoxes.h"
#include "ui/PhraseFileQueue.h"
#include "ui/StringGrid.h"
#include "ui/Unit1.h"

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
    phraseFile->refresh();
}

void TForm1::BitBtn7Click() {
    const QString phrase = Edit1->text();
    if (phrase.isEmpty()) return;
    // Emptied now, so the next phrase can be typed while this one is written; given back if
    // it could not be added.
    Edit1->clear();
    phraseFile->add(phrase);
}

void TForm1::BitBtn11Click() {
    const QString phrase = Edit1->text();
    if (phrase.isEmpty()) return;
    // Emptied now, so a second click cannot remove a second copy; given back if it was not
    // in the file.
    Edit1->clear();
    phraseFile->remove(phrase);
}

void TForm1::showPhraseFileResult(const PhraseFileResult& result) {
    using Kind = PhraseFileResult::Kind;
    const bool added = result.kind == Kind::Add && result.changed;
    if (result.kind != Kind::Refresh && !result.changed && Edit1->text().isEmpty())
        Edit1->setText(result.phrase);
    if (result.listed) unshownPhrases = result.phrases;
    // The latest list wins: a list is shown once no later job is still on its way, so a quick
    // run of Adds and Refreshes fills the grid once, with the file as the last of them left it.
    if (phraseFile->pending() == 0) {
        if (unshownPhrases) {
            StringGrid1->setRows(*std::exchange(unshownPhrases, std::nullopt));
            // Reading and sorting a long list leaves many small blocks free; hand them back to
            // the system once the result carrying the list has gone too, after this event.
            QTimer::singleShot(0, this, guarded([] { malloc_trim(0); }));
        }
        emit phrasesRefreshed();
    }
    if (added) showPhrasePage();
    if (result.error) std::rethrow_exception(result.error);  // to the application's handler
    if (result.kind == Kind::Delete)
        showInformationMessage(result.changed ? tr("String successfully deleted")
                                              : tr("String does not exist"));
}

void TForm1::StringGrid1SelectCell(int /*ACol*/, int ARow) {
    SpeakPhrase(StringGrid1->Cell(ARow));
}
