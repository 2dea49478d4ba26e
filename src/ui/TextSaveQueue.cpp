#include "ui/TextSaveQueue.h"

#include <QMetaObject>

#include "platform/ErrorBoundary.h"
#include "platform/Errors.h"
#include "text/TextFileCodec.h"

TextSaveQueue::TextSaveQueue(QObject* parent) : QObject(parent) {}

TextSaveQueue::~TextSaveQueue() {
    worker.waitForDone();
}

void TextSaveQueue::save(const QString& path, const QString& textWithCrLf, TextEncoding encoding) {
    ++waiting;
    // The destructor waits for the worker, so this outlives every save.
    worker.post([this, path, textWithCrLf, encoding] {
        std::exception_ptr error;
        try {
            // The text is the window's CR LF form, so speaking and saving share one copy of a
            // large document: it is encoded straight from it, a piece at a time.
            TextFileCodec::writeFile(path, textWithCrLf, encoding, TextLineBreaks::CrLf);
        } catch (...) {
            error = std::current_exception();
        }
        QMetaObject::invokeMethod(this, guarded([this, error] {
                                      --waiting;
                                      emit finished(error);
                                  }),
                                  Qt::QueuedConnection);
    });
}
