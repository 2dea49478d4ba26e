#pragma once

#include <QCoreApplication>
#include <QString>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "export/SpeechExportRequest.h"
#include "speech/ComObject.h"

class AudioFileWriter;
class AudioSink;
class AudioTap;
class ExportMailbox;
class ISpeechVoice;
struct ChapterMark;

/// Makes a voice object speaking into the given sink (SpeechRuntime::voiceMaker()).
using ExportVoiceMaker = std::function<Ref<IInterface>(std::shared_ptr<AudioSink>)>;

/// One export, on a thread of its own that owns its voice object and its file from start to
/// end. The voice speaks into an ExportAudioSink; this thread pulls the audio as fast as the
/// engine makes it and writes it through an AudioFileWriter, so memory stays small whatever
/// the text's length. The thread's events (the voice's audio, its words and its end, a cancel)
/// arrive in one mailbox and are handled one at a time by the event functions, the only
/// places where the state changes.
class ExportJob {
    Q_DECLARE_TR_FUNCTIONS(ExportJob)
public:
    /// Called on the export's thread; they must only pass the news on, never wait.
    struct Reports {
        std::function<void(SpeechExportState state, const QString& message)> stateChanged;
        std::function<void(SpeechExportProgress progress)> progressed;
    };

    /// Starts at once; the first report is Starting.
    ExportJob(SpeechExportRequest request, ExportVoiceMaker makeVoice, Reports reports);
    /// Cancels the export if it is still running and waits for its thread, which lets go of
    /// the file within one block of audio (or once a commit already under way is done).
    ~ExportJob();

    /// Asks the export to stop; it ends Cancelled unless it ended already. Any thread.
    void cancel();

    ExportJob(const ExportJob&) = delete;
    ExportJob& operator=(const ExportJob&) = delete;

private:
    void run();
    /// Runs an event function; what it throws ends the export as Failed.
    template <class Event>
    void handle(Event event);

    // The events.
    void start();
    void outputOpened(std::shared_ptr<AudioTap> opened);
    void audioReady();
    void speechEnded();
    void cancelled();
    void failed(const QString& message);

    /// Waits until the voice has delivered the end of its speech; its reason, if it failed.
    QString speechFailure();
    /// Moves to a final state: the voice is released and an unfinished file dropped first.
    void end(SpeechExportState finalState, const QString& message = {});
    void changeState(SpeechExportState next, const QString& message = {});
    /// True when the file gets chapter marks.
    bool marksChapters() const;
    /// The chapters' times, once every word has been heard.
    QList<ChapterMark> chapterMarks();
    void reportProgress(bool now);

    const SpeechExportRequest request;
    const ExportVoiceMaker makeVoice;
    const Reports reports;
    const std::shared_ptr<ExportMailbox> mailbox;

    SpeechExportState state = SpeechExportState::Starting;
    Ref<ISpeechVoice> voice;
    std::shared_ptr<AudioTap> tap;
    std::unique_ptr<AudioFileWriter> writer;
    std::vector<int16_t> block;
    uint64_t pulled = 0;
    std::chrono::steady_clock::time_point lastProgress;

    std::thread thread;  // last: starts once everything above is ready
};
