#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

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
    /// Starts saving a set of files (a document's chapters), one after another, each as
    /// start() saves one; progress covers the set. It ends with one finished(): Saved once
    /// every file is (a file with nothing to say is left out); Cancelled or Failed at the file
    /// where it stopped, and the files saved before it stay. False while another export runs,
    /// or for an empty set.
    bool start(QList<SpeechExportRequest> set);
    /// Stops the running export; it ends with finished(Cancelled) unless it ended already. A
    /// file of a set whose speech is all written is still completed and kept.
    void cancel();
    /// Files of the running or last export saved so far.
    int filesSaved() const { return saved; }

    bool isRunning() const { return !running.empty(); }
    /// The state last reported by the running export, or the final state of the last one
    /// (Starting before the first).
    SpeechExportState state() const { return current; }

signals:
    /// Each file's states in turn, for a set.
    void stateChanged(SpeechExportState state);
    /// At most ten times a second while writing, and once more when saved.
    void progressed(SpeechExportProgress progress);
    void finished(SpeechExportState outcome, const QString& message);

private:
    struct Running {
        std::unique_ptr<ExportJob> job;
        SpeechExportState state = SpeechExportState::Starting;
    };

    void startFile(qsizetype index);
    void onProgressed(qsizetype index, SpeechExportProgress progress);
    void onStateChanged(qsizetype index, SpeechExportState state, const QString& message);

    const ExportVoiceMaker makeVoice;
    // By the file's index. A file being completed overlaps with the speech of the next, so
    // the engine never waits for a file's last frames and its sync to the disk: at most two.
    std::map<qsizetype, Running> running;
    SpeechExportState current = SpeechExportState::Starting;
    QList<SpeechExportRequest> files;
    qsizetype started = 0;  // files started so far
    int saved = 0;
    bool cancelling = false;
    std::optional<std::pair<SpeechExportState, QString>> stopped;  // a file failed or cancelled
    qsizetype textTotal = 0;
    std::vector<double> textDoneOf;  // 0 … 1 for each file
    std::vector<double> secondsOf;   // written into each file
};
