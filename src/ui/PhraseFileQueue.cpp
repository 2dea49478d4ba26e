#include "ui/PhraseFileQueue.h"

#include <QFileInfo>
#include <QMetaObject>

#include "platform/ErrorBoundary.h"
#include "platform/Errors.h"
#include "text/PhraseStore.h"

namespace {

// The store for the file in the current folder of the moment the job is asked: a job that
// runs later must not follow a change of folder.
PhraseStore storeHere() {
    return PhraseStore(QFileInfo(PhraseStore::fileName()).absoluteFilePath());
}

// Read, sort, rewrite. A file that cannot be read throws; one that cannot be rewritten
// (read-only, disk full) still shows its phrases, sorted, and the error says why it was not
// written.
void refreshInto(PhraseFileResult& result, const PhraseStore& store) {
    PhraseStore::RefreshResult refreshed = store.refresh();
    result.phrases = std::move(refreshed.phrases);
    result.listed = true;
    if (!refreshed.writeError.isEmpty())
        result.error = std::make_exception_ptr(EInOutError(refreshed.writeError));
}

}  // namespace

PhraseFileQueue::PhraseFileQueue(QObject* parent) : QObject(parent) {
    worker.setMaxThreadCount(1);  // one job at a time, in order
}

PhraseFileQueue::~PhraseFileQueue() {
    worker.waitForDone();
}

void PhraseFileQueue::refresh(bool createFirst) {
    enqueue(PhraseFileResult::Kind::Refresh, {},
            [store = storeHere(), createFirst](PhraseFileResult& result) {
                if (createFirst) store.ensureExists();
                refreshInto(result, store);
            });
}

void PhraseFileQueue::add(const QString& phrase) {
    enqueue(PhraseFileResult::Kind::Add, phrase,
            [store = storeHere(), phrase](PhraseFileResult& result) {
                store.append(phrase);
                result.changed = true;
                refreshInto(result, store);
            });
}

void PhraseFileQueue::remove(const QString& phrase) {
    enqueue(PhraseFileResult::Kind::Delete, phrase,
            [store = storeHere(), phrase](PhraseFileResult& result) {
                PhraseStore::RemoveResult removed = store.remove(phrase);
                result.changed = removed.found;
                result.listed = removed.found;
                result.phrases = std::move(removed.written);
            });
}

void PhraseFileQueue::enqueue(PhraseFileResult::Kind kind, const QString& phrase,
                              std::function<void(PhraseFileResult&)> job) {
    ++waiting;
    // The destructor waits for the worker, so this outlives every job; the result is posted to
    // the window's loop, in the order the one worker thread finishes the jobs. Whatever a job
    // raises travels in the result, to be raised on the window's thread.
    worker.start([this, kind, phrase, job = std::move(job)] {
        PhraseFileResult result;
        result.kind = kind;
        result.phrase = phrase;
        try {
            job(result);
        } catch (...) {
            result.error = std::current_exception();
        }
        QMetaObject::invokeMethod(this, guarded([this, result = std::move(result)]() mutable {
                                      PhraseFileResult delivered = std::move(result);
                                      --waiting;
                                      emit finished(delivered);
                                  }),
                                  Qt::QueuedConnection);
    });
}
