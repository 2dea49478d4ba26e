#include "export/ExportJob.h"

#include <QVariantList>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <new>

#include "export/AudioFileWriter.h"
#include "export/ExportAudioSink.h"
#include "export/OggComments.h"
#include "speech/SpeechInterfaces.h"

namespace {

using Clock = std::chrono::steady_clock;

// Audio is pulled and written this many samples at a time (about a third of a second); a
// cancel is seen between blocks.
constexpr size_t kBlockSamples = 8192;
// Progress goes to the window at most this often.
constexpr auto kProgressInterval = std::chrono::milliseconds(100);
// How long audio is gathered after the engine says there is some.
constexpr auto kGatherTime = std::chrono::milliseconds(1);
// How long each look for the end of the speech waits before seeing whether to cancel.
constexpr int32_t kEndWaitMs = 50;

bool isBlank(const QString& text) {
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.isSpace(); });
}

}  // namespace

/// What the export's thread is told, from the engine's, the utterance's and the event
/// delivery threads and from whoever cancels. Telling never waits (beyond a short lock), and
/// wait() hands the thread everything told since it last looked.
class ExportMailbox final : public ExportAudioSink::Listener {
public:
    struct Mail {
        bool cancel = false;
        std::shared_ptr<AudioTap> opened;
        bool audio = false;
        bool ended = false;
    };

    void outputOpened(std::shared_ptr<AudioTap> tap) override {
        tell([&] { opened = std::move(tap); });
    }

    void audioReady() override {
        // The engine wakes the output for every few milliseconds of audio it makes: only the
        // first wake since the thread last looked needs the lock.
        if (audio.exchange(true)) return;
        tell([] {});
    }

    void speechEnded() {
        tell([&] { ended = true; });
    }

    void cancel() {
        cancelling = true;
        tell([] {});
    }

    bool cancelRequested() const { return cancelling; }

    /// A word event: the text up to end is spoken, so its audio has been written.
    void wordReached(qsizetype end) {
        qsizetype before = furthest.load();
        while (end > before && !furthest.compare_exchange_weak(before, end)) {
        }
    }

    qsizetype furthestWord() const { return furthest.load(); }

    /// Chapters to time: each takes the stream position of the first word that reaches into
    /// its text. Words come in the order they are heard.
    void markChapters(QList<qsizetype> offsets) {
        std::lock_guard lock(marksMutex);
        chapterOffsets = std::move(offsets);
        chapterBytes.clear();
    }

    void wordHeard(qsizetype start, qsizetype length, qint64 streamBytes) {
        std::lock_guard lock(marksMutex);
        while (chapterBytes.size() < size_t(chapterOffsets.size()) &&
               chapterOffsets[qsizetype(chapterBytes.size())] <
                   start + std::max<qsizetype>(length, 1))
            chapterBytes.push_back(streamBytes);
    }

    /// Where each chapter's speech starts, in bytes of the 16-bit stream; those whose text was
    /// never heard start at endBytes.
    std::vector<qint64> chapterStarts(qint64 endBytes) {
        std::lock_guard lock(marksMutex);
        std::vector<qint64> starts = chapterBytes;
        starts.resize(size_t(chapterOffsets.size()), endBytes);
        return starts;
    }

    Mail wait() {
        std::unique_lock lock(mutex);
        const auto anythingButAudio = [&] { return cancelling || opened || ended; };
        told.wait(lock, [&] { return audio || anythingButAudio(); });
        // The engine wakes the output for every 20 ms of audio it makes, some thousand times
        // a second of ours: audio is gathered for a moment and taken in one go instead, which
        // spares the engine's thread most of the wake-ups and of the contention for its lock.
        // Its look-ahead for a sink like ours is large enough that it never stops meanwhile.
        if (!anythingButAudio()) told.wait_for(lock, kGatherTime, anythingButAudio);
        Mail mail;
        mail.cancel = cancelling;
        mail.opened = std::exchange(opened, nullptr);
        mail.audio = audio.exchange(false);
        mail.ended = std::exchange(ended, false);
        return mail;
    }

private:
    template <class Note>
    void tell(Note note) {
        {
            std::lock_guard lock(mutex);
            note();
        }
        told.notify_one();
    }

    std::mutex mutex;
    std::condition_variable told;
    std::shared_ptr<AudioTap> opened;
    bool ended = false;
    std::atomic<bool> audio{false};
    std::atomic<bool> cancelling{false};
    std::atomic<qsizetype> furthest{0};
    std::mutex marksMutex;
    QList<qsizetype> chapterOffsets;
    std::vector<qint64> chapterBytes;
};

namespace {

/// Passes the voice's events to the mailbox, on the event delivery thread.
class ExportEvents final : public IDispatchSink {
public:
    explicit ExportEvents(std::shared_ptr<ExportMailbox> sharedMailbox)
        : mailbox(std::move(sharedMailbox)) {}

    void Invoke(int32_t dispId, const QVariantList& args) override {
        switch (dispId) {
            case DISPID_SVEWord:
                // (stream, position, character position, length)
                if (args.size() >= 4) {
                    mailbox->wordReached(args[2].toInt() + args[3].toInt());
                    mailbox->wordHeard(args[2].toInt(), args[3].toInt(), args[1].toLongLong());
                }
                break;
            case DISPID_SVEStreamEnd:
            case DISPID_SVEStreamFailed:
                mailbox->speechEnded();
                break;
            default:
                break;
        }
    }

private:
    const std::shared_ptr<ExportMailbox> mailbox;
};

}  // namespace

ExportJob::ExportJob(SpeechExportRequest what, ExportVoiceMaker voiceMaker, Reports reportTo)
    : request(std::move(what)),
      makeVoice(std::move(voiceMaker)),
      reports(std::move(reportTo)),
      mailbox(std::make_shared<ExportMailbox>()),
      thread([this] { run(); }) {}

ExportJob::~ExportJob() {
    cancel();
    thread.join();
}

void ExportJob::cancel() {
    mailbox->cancel();
}

void ExportJob::run() {
    reports.stateChanged(state, {});
    handle([&] { start(); });
    while (!isFinal(state)) {
        const ExportMailbox::Mail mail = mailbox->wait();
        handle([&] {
            if (mail.cancel) return cancelled();
            if (mail.opened) outputOpened(mail.opened);
            if (mail.audio) audioReady();
            if (mail.ended) speechEnded();
        });
    }
}

template <class Event>
void ExportJob::handle(Event event) {
    // Nothing may unwind out of the thread: a failure ends the export with its reason.
    QString reason;
    try {
        event();
        return;
    } catch (const std::bad_alloc&) {
        reason = tr("There is not enough memory to make its speech.");
    } catch (const std::exception& error) {
        reason = QString::fromLocal8Bit(error.what());
    } catch (...) {
        reason = tr("An unexpected error occurred.");
    }
    try {
        failed(tr("Cannot create file \"%1\". %2").arg(request.path, reason));
    } catch (...) {
        // Not even the message could be made: the export still ends, and the file with it.
        state = SpeechExportState::Failed;
        voice.reset();
        writer.reset();
        try {
            reports.stateChanged(state, {});
        } catch (...) {
        }
    }
}

// ---- The events: every change of state happens in this section. ----

void ExportJob::start() {
    if (isBlank(request.text)) return end(SpeechExportState::NothingToSay);
    if (request.format.keepsChapterMarks() && !request.chapters.isEmpty()) {
        QList<qsizetype> offsets;
        for (const SpeechExportRequest::Chapter& chapter : request.chapters)
            offsets.append(chapter.offset);
        mailbox->markChapters(std::move(offsets));
    }
    Ref<IInterface> object = makeVoice(std::make_shared<ExportAudioSink>(mailbox));
    voice = queryInterface<ISpeechVoice>(object);
    const auto events = queryInterface<IConnectionPointContainer>(object);
    const Ref<IConnectionPoint> point =
        events ? events->FindConnectionPoint(DIID_ISpeechVoiceEvents) : nullptr;
    if (!voice || !point) return failed(tr("The speech engine cannot save speech."));
    point->Advise(std::make_shared<ExportEvents>(mailbox));

    // This thread has no event loop, so Speak lets the utterance go at once and takes the
    // voice then: everything is set before it. For a new voice object that sounds the same as
    // the window's settings made right after its Speak.
    CallStatus status = voice->set_Rate(request.rate);
    if (status.ok) status = voice->set_Volume(request.volume);
    if (status.ok) status = voice->set_Pitch(request.pitch);
    if (status.ok && !request.voiceId.isEmpty())
        status = voice->putref_Voice(
            std::make_shared<SpObjectToken>(request.voiceId, request.voiceDescription));
    if (status.ok) status = voice->set_LanguageDetection(request.detectLanguage);
    if (status.ok) status = voice->Speak(request.text, SVSFlagsAsync, nullptr);
    if (!status.ok) return failed(status.errorText);
}

void ExportJob::outputOpened(std::shared_ptr<AudioTap> opened) {
    if (state != SpeechExportState::Starting) return;
    tap = std::move(opened);
    writer = std::make_unique<AudioFileWriter>(request.path, request.format, request.tags);
    if (!writer->open(tap->sampleRate(), marksChapters())) return failed(writer->errorString());
    block.resize(kBlockSamples);
    changeState(SpeechExportState::Writing);
}

void ExportJob::audioReady() {
    if (state != SpeechExportState::Writing) return;
    while (true) {
        if (mailbox->cancelRequested()) return cancelled();
        const size_t got = tap->pull(block.data(), block.size());
        if (got == 0) break;
        if (!writer->write(block.data(), got)) return failed(writer->errorString());
        pulled += got;
        // Written is heard: the words up to here may go out, and progress with them.
        tap->heard(pulled);
        reportProgress(false);
    }
    if (!tap->exhausted()) return;  // more comes with the next wake
    tap->finished();
    speechEnded();
}

void ExportJob::speechEnded() {
    if (isFinal(state)) return;
    if (state == SpeechExportState::Writing) changeState(SpeechExportState::Finishing);
    const QString failure = speechFailure();
    if (mailbox->cancelRequested()) return cancelled();
    if (!failure.isEmpty()) return failed(failure);
    if (!writer || writer->samplesWritten() == 0) return end(SpeechExportState::NothingToSay);
    if (!writer->finish(chapterComments(chapterMarks()))) return failed(writer->errorString());
    reportProgress(true);
    end(SpeechExportState::Saved);
}

void ExportJob::cancelled() {
    if (!isFinal(state)) end(SpeechExportState::Cancelled);
}

void ExportJob::failed(const QString& message) {
    if (!isFinal(state)) end(SpeechExportState::Failed, message);
}

// ---- Helpers of the events. ----

QString ExportJob::speechFailure() {
    if (!voice) return {};
    // The utterance has ended or is ending; its end, and any failure, reach the voice's status
    // once the delivery thread has passed them on.
    bool done = false;
    while (!done && !mailbox->cancelRequested()) voice->WaitUntilDone(kEndWaitMs, &done);
    SpeechVoiceStatus status;
    voice->get_Status(&status);
    return status.LastError;
}

bool ExportJob::marksChapters() const {
    return request.format.keepsChapterMarks() && !request.chapters.isEmpty();
}

QList<ChapterMark> ExportJob::chapterMarks() {
    if (!marksChapters() || !tap) return {};
    const std::vector<qint64> starts = mailbox->chapterStarts(qint64(pulled) * 2);
    QList<ChapterMark> marks;
    for (qsizetype i = 0; i < request.chapters.size(); ++i) {
        // Text before the first chapter is heard as part of it.
        const double seconds = i == 0 ? 0.0 : double(starts[size_t(i)]) / 2 / tap->sampleRate();
        marks.append({request.chapters[i].title, seconds});
    }
    return marks;
}

void ExportJob::end(SpeechExportState finalState, const QString& message) {
    // Releasing the voice ends its speech at once; the file goes before the news does, so
    // whoever hears of the end finds the folder as it will stay.
    voice.reset();
    tap.reset();
    if (writer) writer->cancel();  // a finished file stays as it is
    writer.reset();
    changeState(finalState, message);
}

void ExportJob::changeState(SpeechExportState next, const QString& message) {
    state = next;
    reports.stateChanged(state, message);
}

void ExportJob::reportProgress(bool now) {
    const Clock::time_point at = Clock::now();
    if (!now && at - lastProgress < kProgressInterval) return;
    lastProgress = at;
    SpeechExportProgress progress;
    const qsizetype length = request.text.size();
    progress.textDone = now ? 1.0
                            : std::min(1.0, double(mailbox->furthestWord()) /
                                                double(std::max<qsizetype>(length, 1)));
    progress.secondsWritten = tap ? double(pulled) / tap->sampleRate() : 0;
    reports.progressed(progress);
}
