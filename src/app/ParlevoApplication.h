#pragma once

#include <QApplication>

/// The application object. Its HandleException is the one handler for errors raised by the
/// program's handlers (each connected through guarded()): each is shown in an error box, the
/// handler stops, and the loop goes on. notify() catches anything that slips past, as a
/// backstop.
class ParlevoApplication : public QApplication {
    Q_OBJECT
public:
    ParlevoApplication(int& argc, char** argv);
    ~ParlevoApplication() override;

    bool notify(QObject* receiver, QEvent* event) override;

    /// Shows an error in the error box: the one handler for every error a handler raises.
    static void HandleException(const std::exception& error);
};
