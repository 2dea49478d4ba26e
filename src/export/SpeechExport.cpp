#include "export/SpeechExport.h"

#include <QMetaObject>
#include <algorithm>
#include <tuple>

SpeechExport::SpeechExport(ExportVoiceMaker voiceMaker, QObject* parent)
    : QObject(parent), makeVoice(std::move(voiceMaker)) {}

SpeechExport::~SpeechExport() {
    // The jobs' threads may still post to this object; once they have ended, what they posted
    // is dropped with the object.
    running.clear();
}

bool SpeechExport::start(const SpeechExportRequest& request) {
    return start(QList<SpeechExportRequest>{request});
}

bool SpeechExport::start(QList<SpeechExportRequest> set) {
    if (isRunning() || set.isEmpty()) return false;
    files = std::move(set);
    started = 0;
    saved = 0;
    cancelling = false;
    stopped.reset();
    textTotal = 0;
    for (const SpeechExportRequest& file : files) textTotal += file.text.size();
    textDoneOf.assign(size_t(files.size()), 0.0);
    secondsOf.assign(size_t(files.size()), 0.0);
    startFile(0);
    return true;
}

void SpeechExport::startFile(qsizetype index) {
    started = index + 1;
    current = SpeechExportState::Starting;
    // The job's reports come on its own thread: they are passed to this object's thread,
    // where the job is still alive (only this thread ends it, and it ends it only after the
    // job's last report).
    ExportJob::Reports reports{
        [this, index](SpeechExportState state, const QString& message) {
            QMetaObject::invokeMethod(
                this, [this, index, state, message] { onStateChanged(index, state, message); },
                Qt::QueuedConnection);
        },
        [this, index](SpeechExportProgress progress) {
            QMetaObject::invokeMethod(
                this, [this, index, progress] { onProgressed(index, progress); },
                Qt::QueuedConnection);
        }};
    running[index].job = std::make_unique<ExportJob>(files[index], makeVoice, std::move(reports));
}

void SpeechExport::cancel() {
    cancelling = true;
    // A file whose speech is all written is completed: only its commit is left.
    for (auto& [index, file] : running)
        if (file.state != SpeechExportState::Finishing) file.job->cancel();
}

void SpeechExport::onProgressed(qsizetype index, SpeechExportProgress progress) {
    if (!running.count(index)) return;
    textDoneOf[size_t(index)] = progress.textDone;
    secondsOf[size_t(index)] = progress.secondsWritten;
    double text = 0;
    double seconds = 0;
    for (qsizetype i = 0; i < files.size(); ++i) {
        text += textDoneOf[size_t(i)] * double(files[i].text.size());
        seconds += secondsOf[size_t(i)];
    }
    progress.textDone = std::min(1.0, text / double(std::max<qsizetype>(textTotal, 1)));
    progress.secondsWritten = seconds;
    progress.file = int(started);
    progress.files = int(files.size());
    emit progressed(progress);
}

void SpeechExport::onStateChanged(qsizetype index, SpeechExportState state,
                                  const QString& message) {
    const auto found = running.find(index);
    if (found == running.end()) return;  // dropped: another file had failed
    found->second.state = state;
    current = state;
    emit stateChanged(state);
    const bool more = !cancelling && !stopped && started < files.size();
    // The next file's speech starts while this one is completed.
    if (state == SpeechExportState::Finishing && more && running.size() == 1)
        return startFile(started);
    if (!isFinal(state)) return;
    // The job's thread made this report last, so it is ending: joining it is over at once.
    running.erase(found);
    if (state == SpeechExportState::Saved) ++saved;
    if ((state == SpeechExportState::Failed || state == SpeechExportState::Cancelled) && !stopped) {
        stopped.emplace(state, message);
        // The file after it is dropped as a cancel drops it; one being completed is kept.
        for (auto& [other, file] : running)
            if (file.state != SpeechExportState::Finishing) file.job->cancel();
    }
    if (!running.empty()) return;
    if (more && !stopped) return startFile(started);
    SpeechExportState outcome = SpeechExportState::NothingToSay;
    QString why;
    if (stopped)
        std::tie(outcome, why) = *stopped;
    else if (started < files.size())
        outcome = SpeechExportState::Cancelled;  // between two files
    else if (saved > 0)
        outcome = SpeechExportState::Saved;
    current = outcome;
    emit finished(outcome, why);
}
