#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QThreadPool>
#include <exception>
#include <functional>

/// What one piece of work on the phrase file gives back to the window.
struct PhraseFileResult {
    enum class Kind { Refresh, Add, Delete };
    Kind kind = Kind::Refresh;
    QString phrase;            // Add and Delete: the phrase they were asked for
    bool changed = false;      // Add: appended; Delete: a line matched and was removed
    bool listed = false;       // phrases holds the list to show
    QStringList phrases;       // sorted, as the file now holds them
    std::exception_ptr error;  // raised on the window's thread, through the one handler
};

/// Runs the work on "Own Strings.pctalk" off the window's thread, one job at a time in the
/// order asked, so an Add never falls between the read and the rewrite of a refresh, and the
/// results arrive in the order of the requests. Each path is resolved when the job is asked,
/// against the current folder of that moment.
class PhraseFileQueue : public QObject {
    Q_OBJECT
public:
    explicit PhraseFileQueue(QObject* parent);
    /// Waits for the jobs already asked: a phrase being added is not lost at exit.
    ~PhraseFileQueue() override;

    /// Reads, sorts and (when not in order) rewrites the file; createFirst makes it when missing.
    void refresh(bool createFirst = false);
    /// Appends the phrase, then refreshes.
    void add(const QString& phrase);
    /// Removes the phrase (see PhraseStore::remove).
    void remove(const QString& phrase);

    /// Jobs asked whose result has not yet been delivered.
    int pending() const { return waiting; }

signals:
    /// One job's result, on the window's thread, in the order the jobs were asked.
    void finished(const PhraseFileResult& result);

private:
    /// Runs job on the worker with a result of that kind for that phrase.
    void enqueue(PhraseFileResult::Kind kind, const QString& phrase,
                 std::function<void(PhraseFileResult&)> job);

    QThreadPool worker;
    int waiting = 0;
};
