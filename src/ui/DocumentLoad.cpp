#include "ui/DocumentLoad.h"

#include <QCoreApplication>
#include <QFile>
#include <mutex>

#include "documents/DocumentReader.h"
#include "platform/BackgroundThreads.h"
#include "platform/ErrorBoundary.h"
#include "platform/Errors.h"
#include "text/LineBreaks.h"

// The reading thread posts through this, never to a window object that may be gone: the
// object lets go of it under the lock before it is destroyed.
struct DocumentLoad::Channel {
    std::mutex mutex;
    DocumentLoad* receiver = nullptr;

    void post(DocumentLoadUpdate update) {
        std::lock_guard lock(mutex);
        if (!receiver) return;
        DocumentLoad* load = receiver;
        QMetaObject::invokeMethod(load, guarded([load, update = std::move(update)] {
                                      // Posted before a stop, run after it: dropped.
                                      if (!load->stopSource.stop_requested())
                                          emit load->updated(update);
                                  }),
                                  Qt::QueuedConnection);
    }
};

namespace {

bool isPlainText(const QString& path) {
    QFile file(path);
    // A file that cannot be read is the reader's to report.
    if (!file.open(QIODevice::ReadOnly)) return true;
    return DocumentReader::formatOf(file.read(4096), path) == DocumentFormat::PlainText;
}

void readDocument(const QString& path, const QString& password, const DocumentLoad::Reader& reader,
                  std::stop_token stop, const std::shared_ptr<DocumentLoad::Channel>& channel);

}  // namespace

DocumentLoad::DocumentLoad(const QString& path, const QString& password, const Reader& reader,
                           QObject* parent)
    : QObject(parent),
      filePath(path),
      filePassword(password),
      channel(std::make_shared<Channel>()) {
    channel->receiver = this;
    BackgroundThreads::instance().start(
        [path, password, reader, stop = stopSource.get_token(), channel = channel] {
            readDocument(path, password, reader, stop, channel);
        });
}

DocumentLoad::~DocumentLoad() {
    stop();
}

void DocumentLoad::stop() {
    stopSource.request_stop();
    std::lock_guard lock(channel->mutex);
    channel->receiver = nullptr;
}

namespace {

void readDocument(const QString& path, const QString& password, const DocumentLoad::Reader& reader,
                  std::stop_token stop, const std::shared_ptr<DocumentLoad::Channel>& channel) {
    DocumentLoadUpdate last;
    try {
        // Plain text is held back until its verdict is known; a document goes to the window
        // piece by piece, so its beginning can be read while the rest is.
        const bool wholeAtOnce = isPlainText(path);
        DocumentReadRequest request;
        request.path = path;
        request.password = password;
        request.stop = stop;
        request.deliver = [&](DocumentPiece piece) {
            DocumentLoadUpdate update;
            update.textWithCrLf = LineBreaks::withCrLf(piece.text);
            update.chapters = std::move(piece.chapters);
            if (!wholeAtOnce) {
                channel->post(std::move(update));
                return;
            }
            last.textWithCrLf += update.textWithCrLf;
            last.chapters += update.chapters;
        };
        last.result = reader(request);
    } catch (const Exception& error) {
        last = {};
        last.errorMessage = error.Message;
    } catch (const std::bad_alloc&) {
        last = {};
        // On a worker thread, where QCoreApplication::translate is safe to call.
        last.errorMessage =
            QCoreApplication::translate("TForm1", "Cannot open file \"%1\". Not enough memory")
                .arg(path);
    } catch (const std::exception& error) {
        last = {};
        last.errorMessage = QCoreApplication::translate("TextFiles", "Cannot open file \"%1\". %2")
                                .arg(path, QString::fromLocal8Bit(error.what()));
    }
    channel->post(std::move(last));
}

}  // namespace
