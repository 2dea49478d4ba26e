#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <optional>

class QWidget;

/// The open or save dialog for text files: the desktop's standard file dialog, no filter,
/// no default extension, and no question before replacing an existing file.
class TextFileDialog : public QObject {
    Q_OBJECT
public:
    enum Kind { Open, Save };

    TextFileDialog(Kind kind, QObject* owner);

    /// Asks for a file; true with FileName set when the user chose one, false on cancel.
    bool Execute(QWidget* parent);

    QString FileName;

    /// Tests answer the dialog here instead of a person; nullopt means cancel.
    std::function<std::optional<QString>(Kind)> chooser;

private:
    const Kind kind;
};
