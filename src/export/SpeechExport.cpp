#include "export/SpeechExport.h"

#include <QMetaObject>

SpeechExport::SpeechExport(ExportVoiceMaker voiceMaker, QObject* parent)
    : QObject(parent), makeVoice(std::move(voiceMaker)) {}

SpeechExport::~SpeechExport() {
    // The job's thread may still post to this object; once it has ended, what it posted is
    // dropped with the object.
    job.reset();
}

bool SpeechExport::start(const SpeechExportRequest& request) {
    if (job) return false;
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
                this, [this, progress] { emit progressed(progress); }, Qt::QueuedConnection);
        }};
    job = std::make_unique<ExportJob>(request, makeVoice, std::move(reports));
    return true;
}

void SpeechExport::cancel() {
    if (job) job->cancel();
}

void SpeechExport::onStateChanged(SpeechExportState state, const QString& message) {
    current = state;
    emit stateChanged(state);
    if (!isFinal(state)) return;
    // The job's thread made this report last, so it is ending: joining it is over at once.
    job.reset();
    emit finished(state, message);
}
