#include "app/ParlevoApplication.h"

#include <new>

#include "platform/Errors.h"
#include "platform/MessageBoxes.h"

ParlevoApplication::ParlevoApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool ParlevoApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        HandleException(error);
    } catch (...) {
        showErrorMessage(QStringLiteral("An unexpected error occurred"));
    }
    return true;
}

void ParlevoApplication::HandleException(const std::exception& error) {
    if (auto* own = dynamic_cast<const Exception*>(&error))
        showErrorMessage(own->Message);
    else if (dynamic_cast<const std::bad_alloc*>(&error))
        showErrorMessage(QStringLiteral("Out of memory"));
    else
        showErrorMessage(QString::fromLocal8Bit(error.what()));
}
