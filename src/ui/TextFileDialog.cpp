#include "ui/TextFileDialog.h"

#include <QFileDialog>

TextFileDialog::TextFileDialog(Kind dialogKind, QObject* owner)
    : QObject(owner), kind(dialogKind) {}

bool TextFileDialog::Execute(QWidget* parent) {
    std::optional<QString> chosen;
    if (chooser) {
        chosen = chooser(kind);
    } else {
        QFileDialog dialog(parent);
        dialog.setAcceptMode(kind == Open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
        dialog.setFileMode(kind == Open ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            chosen = dialog.selectedFiles().constFirst();
    }
    if (!chosen || chosen->isEmpty()) return false;
    FileName = *chosen;
    return true;
}
