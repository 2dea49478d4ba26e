#include "app/ParlevoApplication.h"

#include <new>

#include "platform/ErrorBoundary.h"
#include "platform/Errors.h"
#include "platform/MessageBoxes.h"

ParlevoApplication::ParlevoApplication(int& argc, char** argv) : QApplication(argc, argv) {
    setExceptionHandler(&ParlevoApplication::HandleException);
}

ParlevoApplication::~ParlevoApplication() {
    setExceptionHandler({});
}

bool ParlevoApplication::notify(QObject* receiver, QEvent* event) {
    // The backstop: every handler is guarded where it is connected, so nothing should arrive
    // here; if something does, it is shown the same way.
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        handleCurrentException();
    }
    return true;
}

void ParlevoApplication::HandleException(const std::exception& error) {
    if (auto* own = dynamic_cast<const Exception*>(&error))
        showErrorMessage(own->Message);
    else if (dynamic_cast<const std::bad_alloc*>(&error))
        showErrorMessage(tr("Out of memory"));
    else
        showErrorMessage(QString::fromLocal8Bit(error.what()));
}
