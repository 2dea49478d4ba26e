/*
 * Turns each request about phrase files or categories into a job for one worker thread and hands
 * the outcome back through finished(). The public methods differ in the job they pass to
 * enqueue(), which fills in the result's kind, category and phrase, runs the job, adds the
 * folder's categories and posts the result to the window's loop. The count behind pending() goes
 * up when a job is asked and down when its result is delivered.
 */
#include "ui/PhraseFileQueue.h"

#include <QDir>
#include <QFileInfo>
#include <QMetaObject>

#include "platform/ErrorBoundary.h"
#include "platform/Errors.h"
#include "text/PhraseCategories.h"
#include "text/PhraseStore.h"

namespace {

// The folder is passed in because the process's current folder may change between the request and
// the job's run.
PhraseStore storeIn(const QString& folder, const QString& category) {
    return PhraseStore(QDir(folder).absoluteFilePath(PhraseCategories::fileName(category)));
}

// Read, sort, rewrite. A file that cannot be read throws; one that cannot be rewritten
// (read-only, disk full) still shows its phrases, sorted, and the error says why it was not
// written.
void refreshInto(PhraseFileResult& result, const PhraseStore& store) {
    PhraseStore::RefreshResult refreshed = store.refresh();
    result.phrases = std::move(refreshed.phrases);
    result.listed = true;
    // The error is stored, not thrown, so the sorted phrases travel along with it. When refresh()
    // itself throws, listed stays false.
    if (!refreshed.writeError.isEmpty())
        result.error = std::make_exception_ptr(EInOutError(refreshed.writeError));
}

// Shared by add() and restore(), which differ only in the result's kind. changed is set between
// the two steps: if append() throws it stays false, and if only the refresh throws the result
// still says that the phrase went in.
void appendInto(const QString& folder, PhraseFileResult& result) {
    const PhraseStore store = storeIn(folder, result.category);
    store.append(result.phrase);
    result.changed = true;
    refreshInto(result, store);
}

}  // namespace

PhraseFileQueue::PhraseFileQueue(QObject* parent) : QObject(parent) {}

PhraseFileQueue::~PhraseFileQueue() {
    // Results still queued for this object when it goes are dropped by Qt, so the last jobs do
    // their file work without a finished() signal.
    worker.waitForDone();
}

void PhraseFileQueue::refresh(const QString& category, bool atStart) {
    enqueue(PhraseFileResult::Kind::Refresh, category, {},
            [atStart](const QString& folder, PhraseFileResult& result) {
                if (atStart) {
                    // A category remembered from a run whose file has gone since.
                    if (!QFileInfo::exists(QDir(folder).absoluteFilePath(
                            PhraseCategories::fileName(result.category))))
                        result.category = PhraseCategories::defaultName();
                    // The category is settled before this call, so the file of a category that has
                    // gone is not made again. The result carries the default's name back to the
                    // window.
                    storeIn(folder, result.category).ensureExists();
                }
                refreshInto(result, storeIn(folder, result.category));
            });
}

void PhraseFileQueue::add(const QString& category, const QString& phrase) {
    enqueue(PhraseFileResult::Kind::Add, category, phrase, appendInto);
}

void PhraseFileQueue::restore(const QString& category, const QString& phrase) {
    enqueue(PhraseFileResult::Kind::Undo, category, phrase, appendInto);
}

void PhraseFileQueue::remove(const QString& category, const QString& phrase, bool fromInput) {
    enqueue(PhraseFileResult::Kind::Delete, category, phrase,
            [fromInput](const QString& folder, PhraseFileResult& result) {
                result.fromInput = fromInput;
                PhraseStore::RemoveResult removed =
                    storeIn(folder, result.category).remove(result.phrase);
                result.changed = removed.found;
                // When the phrase is not found, phrases is not to be taken as a list to show.
                result.listed = removed.found;
                result.phrases = std::move(removed.written);
            });
}

void PhraseFileQueue::replace(const QString& category, const QString& phrase,
                              const QString& replacement) {
    enqueue(PhraseFileResult::Kind::Edit, category, phrase,
            [replacement](const QString& folder, PhraseFileResult& result) {
                result.replacement = replacement;
                PhraseStore::ReplaceResult replaced =
                    storeIn(folder, result.category).replace(result.phrase, replacement);
                // Changing "Hi" to "Hello" while another line holds "Hello" gives duplicate true,
                // with changed and listed false. Without that other line, changed and listed are
                // both true.
                result.changed = replaced.found && !replaced.duplicate;
                result.duplicate = replaced.duplicate;
                result.listed = result.changed;
                result.phrases = std::move(replaced.written);
            });
}

void PhraseFileQueue::createCategory(const QString& name) {
    enqueue(PhraseFileResult::Kind::NewCategory, name, {},
            [](const QString& folder, PhraseFileResult& result) {
                PhraseCategories::create(folder, result.category);
                result.changed = true;
                refreshInto(result, storeIn(folder, result.category));
            });
}

void PhraseFileQueue::renameCategory(const QString& from, const QString& to) {
    // The new name goes in as the category and the old one as the phrase, because the category is
    // the one listed afterwards: renaming A to B reads B's file once the rename is done.
    enqueue(PhraseFileResult::Kind::RenameCategory, to, from,
            [](const QString& folder, PhraseFileResult& result) {
                PhraseCategories::rename(folder, result.phrase, result.category);
                result.changed = true;
                refreshInto(result, storeIn(folder, result.category));
            });
}

void PhraseFileQueue::deleteCategory(const QString& name) {
    // The default category is the one listed afterwards, so the deleted name rides in phrase.
    enqueue(PhraseFileResult::Kind::DeleteCategory, PhraseCategories::defaultName(), name,
            [](const QString& folder, PhraseFileResult& result) {
                PhraseCategories::remove(folder, result.phrase);
                result.changed = true;
                const PhraseStore store = storeIn(folder, result.category);
                // The default's file may be missing and is made before it is read. changed is
                // already true by now, so a failure here does not hide that the category was
                // deleted.
                store.ensureExists();
                refreshInto(result, store);
            });
}

void PhraseFileQueue::enqueue(PhraseFileResult::Kind kind, const QString& category,
                              const QString& phrase,
                              std::function<void(const QString& folder, PhraseFileResult&)> job) {
    ++waiting;
    // The destructor waits for the worker, so this outlives every job; the result is posted to
    // the window's loop, in the order the one worker thread finishes the jobs. Whatever a job
    // raises travels in the result, to be raised on the window's thread.
    worker.post([this, kind, category, phrase, folder = QDir::currentPath(), job = std::move(job)] {
        PhraseFileResult result;
        result.kind = kind;
        result.category = category;
        result.phrase = phrase;
        try {
            job(folder, result);
        } catch (...) {
            result.error = std::current_exception();
        }
        // Done after a failed job too, and in a try of its own, so that a failure here neither
        // replaces the job's error nor keeps the result from being posted.
        try {
            result.categories = PhraseCategories::list(folder);
        } catch (...) {
            // The list stays empty: the window keeps the one it shows.
        }
        QMetaObject::invokeMethod(this, guarded([this, result = std::move(result)]() mutable {
                                      PhraseFileResult delivered = std::move(result);
                                      // Lowered before the signal, so a slot that calls pending()
                                      // while handling the last result reads 0.
                                      --waiting;
                                      emit finished(delivered);
                                  }),
                                  Qt::QueuedConnection);
    });
}
