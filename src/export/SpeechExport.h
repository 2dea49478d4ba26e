#pragma once

#include <QObject>
#include <QString>
#include <memory>

#include "export/ExportJob.h"
#include "export/SpeechExportRequest.h"

/// "Save Speech As": turns a text into an audio file off the window's thread, with progress,
/// cancel and an atomic write. Lives on the window's thread; every call returns at once, and
/// every signal comes on this object's thread.
///
/// One export at a time: start() while one runs is refused. Each export ends with exactly one
/// finished() signal, in one of the final states:
///  - Saved: the file is in place;
///  - NothingToSay: the text gave no sound (it is empty or blank), so nothing was written;
///  - Cancelled: cancel() stopped it; nothing was written;
///  - Failed: message says why ("Cannot create file "<path>". <reason>", or the voice's own
///    reason); nothing was written.
/// Unless it is Saved, an older file of that name stays as it was, and no partial or
/// temporary file is left behind.
class SpeechExport : public QObject {
    Q_OBJECT
public:
    explicit SpeechExport(ExportVoiceMaker makeVoice, QObject* parent = nullptr);
    /// Cancels a running export and waits for its thread to let go of the file: one block of
    /// audio, or the end of a commit already under way. finished() is not emitted then.
    ~SpeechExport() override;

    /// Starts saving request.text as request.path. False, and nothing starts, while another
    /// export runs.
    bool start(const SpeechExportRequest& request);
    /// Stops the running export; it ends with finished(Cancelled) unless it ended already.
    void cancel();

    bool isRunning() const { return job != nullptr; }
    /// The state last reported by the running export, or the final state of the last one
    /// (Starting before the first).
    SpeechExportState state() const { return current; }

signals:
    void stateChanged(SpeechExportState state);
    /// At most ten times a second while writing, and once more when saved.
    void progressed(SpeechExportProgress progress);
    void finished(SpeechExportState outcome, const QString& message);

private:
    void onStateChanged(SpeechExportState state, const QString& message);

    const ExportVoiceMaker makeVoice;
    std::unique_ptr<ExportJob> job;
    SpeechExportState current = SpeechExportState::Starting;
};
