/*
 * Runs the loading, saving and removing of the history file on a worker, so the caller does not
 * wait for the disk. Each request becomes a job that fills in a result, and enqueue wraps it: it
 * counts the job, catches its exceptions and sends the result back as a queued call, which emits
 * finished on this object's thread.
 */
#include "ui/HistoryFileQueue.h"

#include <QLocale>
#include <QMetaObject>
#include <memory>

#include "platform/ErrorBoundary.h"

// "14:05", or with the date when it was not today; the text on one line.
QString historyCaption(const SpokenEntry& entry, const QLocale& locale, QDate today) {
    const QDateTime local = entry.when.toLocalTime();
    QString when = local.time().toString(QStringLiteral("HH:mm"));
    // An entry of today shows "14:05" alone, an older one has the locale's short date in front.
    // Both dates must be local, or entries near midnight would land on the wrong day.
    if (local.date() != today)
        when = locale.toString(local.date(), QLocale::ShortFormat) + u' ' + when;
    QString text = entry.text;
    for (QChar& c : text)
        if (c == u'\n' || c == u'\r' || c == u'\t') c = u' ';
    return when + QStringLiteral("   ") + text;
}

HistoryFileQueue::HistoryFileQueue(QObject* parent) : QObject(parent) {}

HistoryFileQueue::~HistoryFileQueue() {
    // Jobs use this object's members, so they must end before those go. Results still queued for
    // this object are then discarded by Qt, without a finished signal.
    worker.waitForDone();
}

void HistoryFileQueue::load(const QString& path) {
    enqueue(HistoryFileResult::Kind::Load, [path](HistoryFileResult& result) {
        const QString reason = HistoryFile::read(path, result.entries, &result.skipped);
        const QLocale locale;
        // Taken once, so all captions of a load agree on what today is. Captions follow the order
        // of the entries, one for each.
        const QDate today = QDate::currentDate();
        result.captions.reserve(result.entries.size());
        for (const SpokenEntry& entry : result.entries)
            result.captions << historyCaption(entry, locale, today);
        if (!reason.isEmpty())
            result.error = tr("The history in %1 could not be read: %2.").arg(path, reason);
    });
}

void HistoryFileQueue::save(const QString& path, const QList<SpokenEntry>& entries) {
    // Each save remembers its number. If three are asked for before the first runs, savesAsked is
    // 3 and jobs 1 and 2 return without writing. They still report a result, with no error.
    const int number = ++savesAsked;
    enqueue(
        HistoryFileResult::Kind::Save, [this, number, path, entries](HistoryFileResult& result) {
            // A later save is on its way with newer entries: it writes them.
            if (number != savesAsked) return;
            const QString reason = HistoryFile::write(path, entries);
            if (!reason.isEmpty())
                result.error = tr("The history could not be saved in %1: %2.").arg(path, reason);
        });
}

void HistoryFileQueue::remove(const QString& path) {
    enqueue(HistoryFileResult::Kind::Remove, [path](HistoryFileResult& result) {
        const QString reason = HistoryFile::remove(path);
        if (!reason.isEmpty())
            result.error = tr("The history file %1 could not be removed: %2.").arg(path, reason);
    });
}

void HistoryFileQueue::enqueue(HistoryFileResult::Kind kind,
                               std::function<void(HistoryFileResult&)> job) {
    ++waiting;
    // The destructor waits for the worker, so this outlives every job.
    worker.post([this, kind, job = std::move(job)] {
        HistoryFileResult result;
        result.kind = kind;
        // A failure becomes the result's error text, so the job is still reported and waiting
        // still goes down.
        try {
            job(result);
        } catch (const std::exception& error) {
            result.error = QString::fromLocal8Bit(error.what());
        }
        QMetaObject::invokeMethod(this, guarded([this, result = std::move(result)] {
                                      // Lowered before the signal, so a slot reading the count no
                                      // longer finds this job in it.
                                      --waiting;
                                      emit finished(result);
                                  }),
                                  Qt::QueuedConnection);
    });
}
