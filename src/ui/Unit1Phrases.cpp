// The phrase pages: the predefined board and the user's own list in "Own Strings.pctalk".
// The list's file work (read, sort, rewrite) lives in PhraseStore; the hidden ListBox1 is
// kept for its place in the window and stays empty.
#include <malloc.h>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include "platform/Errors.h"
#include "platform/MessageBoxes.h"
#include "text/PhraseStore.h"
#include "ui/StringGrid.h"
#include "ui/Unit1.h"

void TForm1::Button2Click(QObject* Sender) {
    auto* button = qobject_cast<QPushButton*>(Sender);
    if (!button) throw EInvalidCast(QStringLiteral("Invalid class typecast"));
    SpeakPhrase(button->text());
}

void TForm1::ColumnFit() {
    StringGrid1->setDefaultColumnWidth(StringGrid1->width() - 30);
}

void TForm1::BitBtn9Click() {
    ColumnFit();
    // Showing the grid brings its pages forward: a refresh ends with the phrase page in view.
    StringGrid1->show();
    Panel13->show();
    PageControl2->setCurrentWidget(TabSheet3);
    PageControl1->setCurrentWidget(TabSheet2);
    // A file that cannot be read throws; one that cannot be rewritten (read-only, disk full)
    // still has its phrases shown, sorted, and then the reason is reported.
    const PhraseStore::RefreshResult result = PhraseStore().refresh();
    StringGrid1->setRows(result.phrases);
    // Reading and sorting a long list leaves many small blocks free; hand them back to the system.
    malloc_trim(0);
    if (!result.writeError.isEmpty()) throw EInOutError(result.writeError);
}

void TForm1::BitBtn7Click() {
    if (Edit1->text().isEmpty()) return;
    PhraseStore().append(Edit1->text());
    Edit1->clear();
    BitBtn9Click();
}

void TForm1::BitBtn11Click() {
    if (Edit1->text().isEmpty()) return;
    const PhraseStore::RemoveResult result = PhraseStore().remove(Edit1->text());
    if (!result.found) {
        showInformationMessage(QStringLiteral("String does not exist"));
        return;
    }
    Edit1->clear();
    StringGrid1->setRows(result.written);
    showInformationMessage(QStringLiteral("String successfully deleted"));
}

void TForm1::StringGrid1SelectCell(int /*ACol*/, int ARow) {
    SpeakPhrase(StringGrid1->Cell(ARow));
}
