#pragma once

#include <QApplication>

/// The application object. Its notify() is the one place where errors raised by handlers
/// are caught: each is shown in an error box, the handler stops, and the loop goes on.
class ParlevoApplication : public QApplication {
    Q_OBJECT
public:
    ParlevoApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    /// Shows an error in the error box: the handler notify() runs for every error it catches.
    static void HandleException(const std::exception& error);
};
