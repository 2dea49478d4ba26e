#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <exception>
#include <functional>

#include "platform/SerialWorker.h"

/// What one piece of work on a phrase file gives back to the window.
struct PhraseFileResult {
    enum class Kind {
        Refresh,
        Add,
        Delete,
        Edit,
        Undo,  // a deleted phrase put back
        NewCategory,
        RenameCategory,
        DeleteCategory
    };
    Kind kind = Kind::Refresh;
    QString category;          // the category worked on, whose phrases are listed
    QString phrase;            // the phrase asked for; for RenameCategory and DeleteCategory,
                               // the category's name before
    QString replacement;       // Edit: the new text
    bool fromInput = false;    // Delete: the phrase came from the input line (BitBtn11)
    bool changed = false;      // the file, or the folder's categories, changed as asked
    bool duplicate = false;    // Edit: refused, another line already holds the new text
    bool listed = false;       // phrases holds the list to show
    QStringList phrases;       // sorted, as the file now holds them
    QStringList categories;    // the categories in the folder after the job, the default first
    std::exception_ptr error;  // raised on the window's thread, through the one handler
};

/// Runs the work on the phrase files (one per category, see PhraseCategories) off the window's
/// thread, one job at a time in the order asked, so an Add never falls between the read and
/// the rewrite of a refresh, and the results arrive in the order of the requests. Each path is
/// resolved when the job is asked, against the current folder of that moment.
class PhraseFileQueue : public QObject {
    Q_OBJECT
public:
    explicit PhraseFileQueue(QObject* parent);
    /// Waits for the jobs already asked: a phrase being added is not lost at exit.
    ~PhraseFileQueue() override;

    /// Reads, sorts and (when not in order) rewrites the category's file. atStart: the default
    /// category's file is made when missing, and a category whose file is missing gives way
    /// to the default.
    void refresh(const QString& category, bool atStart = false);
    /// Appends the phrase, then refreshes.
    void add(const QString& category, const QString& phrase);
    /// Puts a deleted phrase back: appends it, then refreshes.
    void restore(const QString& category, const QString& phrase);
    /// Removes the phrase (see PhraseStore::remove); fromInput is handed back in the result.
    void remove(const QString& category, const QString& phrase, bool fromInput);
    /// Replaces the phrase by replacement (see PhraseStore::replace).
    void replace(const QString& category, const QString& phrase, const QString& replacement);

    /// Makes the new category's empty file and lists it.
    void createCategory(const QString& name);
    /// Renames the category's file, then lists the category under its new name.
    void renameCategory(const QString& from, const QString& to);
    /// Deletes the category's file, then lists the default category.
    void deleteCategory(const QString& name);

    /// Jobs asked whose result has not yet been delivered.
    int pending() const { return waiting; }

signals:
    /// One job's result, on the window's thread, in the order the jobs were asked.
    void finished(const PhraseFileResult& result);

private:
    /// Runs job on the worker with a result of that kind for that category and phrase; job
    /// gets the folder of the moment it was asked.
    void enqueue(PhraseFileResult::Kind kind, const QString& category, const QString& phrase,
                 std::function<void(const QString& folder, PhraseFileResult&)> job);

    SerialWorker worker;
    int waiting = 0;
};
