#pragma once

#include <QDate>
#include <QList>
#include <QLocale>
#include <QObject>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>

#include "platform/SerialWorker.h"
#include "text/SpokenHistory.h"

/// What one piece of work on the history file gives back to the window.
struct HistoryFileResult {
    enum class Kind { Load, Save, Remove };
    Kind kind = Kind::Load;
    QList<SpokenEntry> entries;  // Load: newest first
    QStringList captions;        // Load: historyCaption of each entry
    int skipped = 0;             // Load: damaged lines left out
    QString error;               // why it failed, in one sentence; empty when it worked
};

/// How the history's list shows an entry: "14:05", or with the date (in the locale's short
/// form) when it was not today, then the text on one line.
QString historyCaption(const SpokenEntry& entry, const QLocale& locale, QDate today);

/// Reads, writes and removes the history file (HistoryFile) off the window's thread, one job
/// at a time in the order asked, as PhraseFileQueue does for the phrase files: this queue's
/// one worker thread is the file's only owner.
class HistoryFileQueue : public QObject {
    Q_OBJECT
public:
    explicit HistoryFileQueue(QObject* parent);
    /// Waits for the jobs already asked: the last utterance is written before the exit.
    ~HistoryFileQueue() override;

    void load(const QString& path);
    /// Writes entries (newest first). Saves asked while one waits are written once, the last.
    void save(const QString& path, const QList<SpokenEntry>& entries);
    void remove(const QString& path);

    /// Jobs asked whose result has not yet been delivered.
    int pending() const { return waiting; }

signals:
    /// One job's result, on the window's thread, in the order the jobs were asked.
    void finished(const HistoryFileResult& result);

private:
    void enqueue(HistoryFileResult::Kind kind, std::function<void(HistoryFileResult&)> job);

    SerialWorker worker;
    int waiting = 0;
    std::atomic<int> savesAsked = 0;
};
