/*
 * Asks for one file per Execute call, through a dialog or the chooser, and keeps the answer in
 * FileName, which also preselects the next dialog's file.
 */
#include "ui/TextFileDialog.h"

#include <QFileDialog>

TextFileDialog::TextFileDialog(Kind dialogKind, QObject* owner)
    : QObject(owner), kind(dialogKind) {}

QStringList TextFileDialog::openFilters() {
    return {tr("All supported documents (*.txt *.pdf *.epub *.docx *.odt *.html *.htm *.md)"),
            tr("Text files (*.txt)"),
            tr("PDF documents (*.pdf)"),
            tr("E-books (*.epub)"),
            tr("Word processor documents (*.docx *.odt)"),
            tr("Web pages and Markdown (*.html *.htm *.md)"),
            tr("All files (*)")};
}

bool TextFileDialog::Execute(QWidget* parent) {
    std::optional<QString> chosen;
    if (chooser) {
        chosen = chooser(kind);
    } else {
        QFileDialog dialog(parent);
        dialog.setAcceptMode(kind == Open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
        // AnyFile lets Save name a file that does not exist yet; ExistingFile holds Open to one
        // that does.
        dialog.setFileMode(kind == Open ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
        if (kind == Open) dialog.setNameFilters(openFilters());
        if (!FileName.isEmpty()) dialog.selectFile(FileName);
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            chosen = dialog.selectedFiles().constFirst();
    }
    // A cancel or an empty name leaves FileName as it was, so the next call still starts from the
    // earlier choice.
    if (!chosen || chosen->isEmpty()) return false;
    FileName = *chosen;
    return true;
}
