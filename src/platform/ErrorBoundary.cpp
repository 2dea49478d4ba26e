#include "platform/ErrorBoundary.h"

#include <QCoreApplication>
#include <QThread>
#include <QtGlobal>
#include <mutex>

#include "platform/Errors.h"

namespace {

// The handler is set once at start-up, before any handler can run; the lock only makes a
// late change (in tests) safe.
std::mutex handlerMutex;
ExceptionHandler currentHandler;

}  // namespace

void setExceptionHandler(ExceptionHandler handler) {
    std::lock_guard lock(handlerMutex);
    currentHandler = std::move(handler);
}

void handleCurrentException() noexcept {
    try {
        ExceptionHandler handler;
        {
            std::lock_guard lock(handlerMutex);
            handler = currentHandler;
        }
        try {
            throw;
        } catch (const std::exception& error) {
            if (handler)
                handler(error);
            else
                qWarning("Unhandled error: %s", error.what());
        } catch (...) {
            const Exception unknown(
                QCoreApplication::translate("ErrorBoundary", "An unexpected error occurred"));
            if (handler)
                handler(unknown);
            else
                qWarning("Unhandled error of an unknown kind");
        }
    } catch (...) {
        // The handler itself failed (out of memory while showing the box): nothing is left
        // that could tell the user, and unwinding further would end the program.
    }
}

void reportCurrentExceptionToApplication() noexcept {
    try {
        QCoreApplication* application = QCoreApplication::instance();
        if (!application || QThread::currentThread() == application->thread()) {
            handleCurrentException();
            return;
        }
        QMetaObject::invokeMethod(
            application,
            [error = std::current_exception()] {
                try {
                    std::rethrow_exception(error);
                } catch (...) {
                    handleCurrentException();
                }
            },
            Qt::QueuedConnection);
    } catch (...) {
        // Not even the queued call could be made (out of memory): the log is all that is left.
        qWarning("An error on a worker thread could not be shown");
    }
}
