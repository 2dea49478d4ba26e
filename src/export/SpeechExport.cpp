#include "export/SpeechExport.h"

#include <QMetaObject>
#include <algorithm>

SpeechExport::SpeechExport(ExportVoiceMaker voiceMaker, QObject* parent)
    : QObject(parent), makeVoice(std::move(voiceMaker)) {}

SpeechExport::~SpeechExport() {
    // The job's thread may still post to this object; once it has ended, what it posted is
    // dropped with the object.
    job.reset();
}

bool SpeechExport::start(const SpeechExportRequest& request) {
    return start(QList<SpeechExportRequest>{request});
}

bool SpeechExport::start(QList<SpeechExportRequest> set) {
    if (job || set.isEmpty()) return false;
    files = std::move(set);
    saved = 0;
    cancelling = false;
    textBefore = 0;
    textTotal = 0;
    for (const SpeechExportRequest& file : files) textTotal += file.text.size();
    secondsBefore = 0;
    startFile(0);
    return true;
}

void SpeechExport::startFile(qsizetype index) {
    fileIndex = index;
    secondsOfFile = 0;
    current = SpeechExportState::Starting;
    // The job's reports come on its own thread: they are passed to this object's thread,
    // where the job is still alive (only this thread ends it, and it ends it only after the
    // job's last report).
    ExportJob::Reports reports{
        [this](SpeechExportState state, const QString& message) {
            QMetaObject::invokeMethod(
                this, [this, state, message] { onStateChanged(state, message); },
                Qt::QueuedConnection);
        },
        [this](SpeechExportProgress progress) {
            QMetaObject::invokeMethod(
                this, [this, progress] { onProgressed(progress); }, Qt::QueuedConnection);
        }};
    job = std::make_unique<ExportJob>(files[index], makeVoice, std::move(reports));
}

void SpeechExport::cancel() {
    cancelling = true;
    if (job) job->cancel();
}

void SpeechExport::onProgressed(SpeechExportProgress progress) {
    secondsOfFile = progress.secondsWritten;
    const double length = double(files[fileIndex].text.size());
    progress.textDone = std::min(1.0, (double(textBefore) + progress.textDone * length) /
                                          double(std::max<qsizetype>(textTotal, 1)));
    progress.secondsWritten += secondsBefore;
    progress.file = int(fileIndex) + 1;
    progress.files = int(files.size());
    emit progressed(progress);
}

void SpeechExport::onStateChanged(SpeechExportState state, const QString& message) {
    current = state;
    emit stateChanged(state);
    if (!isFinal(state)) return;
    // The job's thread made this report last, so it is ending: joining it is over at once.
    job.reset();
    if (state == SpeechExportState::Saved) ++saved;
    const bool fileDone =
        state == SpeechExportState::Saved || state == SpeechExportState::NothingToSay;
    if (fileDone && fileIndex + 1 < files.size()) {
        if (!cancelling) {
            textBefore += files[fileIndex].text.size();
            secondsBefore += secondsOfFile;
            startFile(fileIndex + 1);
            return;
        }
        state = SpeechExportState::Cancelled;  // between two files
    } else if (state == SpeechExportState::NothingToSay && saved > 0) {
        state = SpeechExportState::Saved;  // the last file had nothing to say
    }
    current = state;
    emit finished(state, message);
}
