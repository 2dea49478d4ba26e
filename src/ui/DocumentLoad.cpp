#include "ui/DocumentLoad.h"

#include <QCoreApplication>
#include <QFile>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <list>
#include <mutex>
#include <thread>

#include "documents/DocumentReader.h"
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

/// The threads that read documents, one per load, so a reader slow to notice that it was
/// stopped never holds up the next file. Plain std::threads, so each hand-over is visible to
/// ThreadSanitizer; those done are joined as new ones start, the rest when the program ends
/// (their loads stopped by then, with their window).
class ReadingThreads {
public:
    static ReadingThreads& instance() {
        static ReadingThreads threads;
        return threads;
    }

    void start(std::function<void()> work) {
        std::lock_guard lock(mutex);
        for (auto it = threads.begin(); it != threads.end();) {
            if (it->finished) {
                it->thread.join();
                it = threads.erase(it);
            } else {
                ++it;
            }
        }
        Running& running = threads.emplace_back();
        try {
            running.thread = std::thread([this, &running, work = std::move(work)] {
                try {
                    work();
                } catch (...) {
                    qCritical("Reading a document failed in an unexpected way.");
                }
                std::lock_guard done(mutex);
                running.finished = true;
                allDone.notify_all();
            });
        } catch (...) {
            threads.pop_back();  // no thread: the window hears why from the exception
            throw;
        }
    }

    bool waitForDone(std::chrono::milliseconds timeout) {
        std::unique_lock lock(mutex);
        return allDone.wait_for(lock, timeout, [this] {
            return std::all_of(threads.begin(), threads.end(),
                               [](const Running& running) { return running.finished; });
        });
    }

    ~ReadingThreads() {
        for (Running& running : threads) running.thread.join();
    }

private:
    struct Running {
        std::thread thread;
        bool finished = false;  // guarded by mutex
    };
    std::mutex mutex;
    std::condition_variable allDone;
    std::list<Running> threads;  // a list, so each thread's entry stays where it is
};

}  // namespace

DocumentLoad::DocumentLoad(const QString& path, const QString& password, const Reader& reader,
                           QObject* parent)
    : QObject(parent),
      filePath(path),
      filePassword(password),
      channel(std::make_shared<Channel>()) {
    channel->receiver = this;
    ReadingThreads::instance().start(
        [path, password, reader, stop = stopSource.get_token(), channel = channel] {
            readDocument(path, password, reader, stop, channel);
        });
}

DocumentLoad::~DocumentLoad() {
    stop();
}

bool DocumentLoad::waitForReaders(int timeoutMs) {
    return ReadingThreads::instance().waitForDone(std::chrono::milliseconds(timeoutMs));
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
