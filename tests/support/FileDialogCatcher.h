#pragma once

#include <QApplication>
#include <QEvent>
#include <QFileDialog>
#include <QMetaObject>
#include <QPointer>
#include <functional>

/// Answers the next file dialog the program shows: once it is on screen (its own event loop
/// running), answer is called with it and must accept or reject it. Tests see what the dialog
/// offers, as a person would, and whether one came up at all.
class FileDialogCatcher : public QObject {
public:
    explicit FileDialogCatcher(std::function<void(QFileDialog&)> answerWith)
        : answer(std::move(answerWith)) {
        qApp->installEventFilter(this);
    }

    /// How many dialogs were answered.
    int caught = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* dialog = qobject_cast<QFileDialog*>(watched);
        if (dialog && event->type() == QEvent::Show) {
            ++caught;
            // After the dialog's exec() has started its loop.
            QMetaObject::invokeMethod(
                this,
                [this, shown = QPointer<QFileDialog>(dialog)] {
                    if (shown) answer(*shown);
                },
                Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void(QFileDialog&)> answer;
};
