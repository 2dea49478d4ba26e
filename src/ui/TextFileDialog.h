#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <optional>

class QWidget;

/// The open or save dialog for text files: the desktop's standard file dialog, no default
/// extension, and no question before replacing an existing file. Open offers the kinds of
/// document the program reads, all of them first; Save has no filter.
class TextFileDialog : public QObject {
    Q_OBJECT
public:
    enum Kind { Open, Save };

    TextFileDialog(Kind kind, QObject* owner);

    /// Asks for a file, starting at FileName when it is set; true with FileName set when the
    /// user chose one, false on cancel.
    bool Execute(QWidget* parent);

    QString FileName;

    /// The filters Open offers, translated, "All supported documents" first.
    static QStringList openFilters();

    /// Tests answer the dialog here instead of a person; nullopt means cancel.
    std::function<std::optional<QString>(Kind)> chooser;

private:
    const Kind kind;
};
