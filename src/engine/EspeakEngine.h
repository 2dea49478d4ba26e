#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "engine/Utterance.h"
#include "speech/SpeechInterfaces.h"

class ParagraphVoices;
class PronunciationMatcher;
class PronunciationSource;

/// Rings the engine awake: new work, room in an utterance's buffer, an utterance ended. Shared
/// with the utterances, so ringing is safe whatever lives longer.
class EngineDoorbell {
public:
    void ring();
    /// The number of rings so far; wait() returns once it differs from seen.
    uint64_t rings() const;
    void wait(uint64_t seen);

private:
    mutable std::mutex mutex;
    std::condition_variable rung;
    uint64_t count = 0;
};

/// The one thread that calls espeak-ng, for every voice object: espeak-ng keeps global state.
/// It initialises the engine on request and synthesises the utterances given to it chunk by
/// chunk (whole paragraphs or sentences), in espeak-ng's synchronous mode. It never waits
/// inside espeak-ng: between chunks it picks the utterance with the least audio buffered among
/// those that want more, so a paused or slow voice never holds up another. Utterances heard as
/// they play come before those written to a file (see AudioSink::playsInRealTime), and a chunk
/// of the latter stops at its next sentence when one of the former wants audio.
class EspeakEngine {
public:
    EspeakEngine();
    ~EspeakEngine();

    /// Starts espeak-ng's initialisation in the background, unless it is ready or starting.
    void warmUp();
    /// Where espeak-ng's data lives; empty for its own default. Takes effect at the next
    /// utterance or warm-up.
    void setDataPath(const QString& path);
    /// Takes an utterance for synthesis; returns at once. If espeak-ng cannot start, the
    /// utterance fails with the reason, and the next one tries again.
    void synthesise(std::shared_ptr<Utterance> utterance);
    /// Calls done on the engine thread with every voice and variant that can speak (read once,
    /// then kept); an empty list and the reason if espeak-ng cannot start.
    void listVoices(std::function<void(QList<VoiceDescription>, CallStatus)> done);
    /// Loads a voice on the engine thread and calls done there with the outcome.
    void tryVoice(const QString& id, std::function<void(CallStatus)> done);
    /// Makes ready what detecting each paragraph's language needs, so the first utterance
    /// that detects does not wait for it.
    void prepareDetection();
    /// The pronunciation dictionary in use: each utterance takes the snapshot current when it
    /// is handed over (synthesise), and applies it to every chunk for the chunk's voice's
    /// language.
    std::shared_ptr<PronunciationSource> pronunciations() const { return pronunciationSource; }
    /// Ends the thread; utterances still being synthesised fail. Called once, at shutdown.
    void stop();

    EspeakEngine(const EspeakEngine&) = delete;
    EspeakEngine& operator=(const EspeakEngine&) = delete;

private:
    enum class State { Idle, Initialising, Ready, Failed };
    struct Job {
        std::shared_ptr<Utterance> utterance;
        qsizetype from = 0;  // the next chunk starts here
        bool begun = false;
        VoiceChoice choice;           // taken at the first chunk
        bool voiced = false;          // a chunk has been spoken with lastVoice
        QString lastVoice;            // the voice of the chunk before
        qsizetype paragraphStop = 0;  // where the paragraph of paragraphVoice ends
        QString paragraphVoice;
        std::shared_ptr<const PronunciationMatcher> pronunciations;  // taken when handed over
    };
    /// Work for the engine thread besides synthesis; told whether espeak-ng is ready.
    using Task = std::function<void(bool ready)>;

    void requestInitLocked();
    void post(Task task);
    /// Runs one waiting task, if any and if espeak-ng is ready or failed; true if it did.
    bool runTask();
    const QList<VoiceDescription>& installedVoices();
    /// Why espeak-ng could not start, when it failed.
    QString failureReason();
    /// The voice for the chunk starting at job.from, and where that chunk must end at most.
    QString chunkVoice(Job& job, qsizetype& end);
    ParagraphVoices& paragraphVoicesNow();
    /// The language a voice id speaks ("en-us"), for the dictionary's entries.
    QString voiceLanguage(const QString& voiceId);
    /// Makes voice (a voice id) the one that speaks the job's next chunk; false if the job
    /// ended because the chosen voice could not be loaded.
    bool useVoice(Job& job, const QString& voice);
    void run();
    void initialise();
    /// The job to synthesise next, or null when nobody wants more; drops ended ones.
    std::shared_ptr<Job> nextJob();
    /// True when a task or an utterance that is heard as it plays waits for the engine.
    bool othersWait();
    void failAll(const QString& reason);
    /// Synthesises one chunk; false once the job is finished (or failed).
    bool synthesiseChunk(Job& job);

    const std::shared_ptr<EngineDoorbell> doorbell = std::make_shared<EngineDoorbell>();
    const std::shared_ptr<PronunciationSource> pronunciationSource;

    std::mutex mutex;
    State state = State::Idle;
    bool initRequested = false;
    bool stopping = false;
    QString failure;
    QString dataPath;
    bool dataPathChanged = false;
    std::deque<std::shared_ptr<Job>> jobs;
    std::deque<Task> tasks;

    // Engine thread only.
    bool espeakInitialised = false;
    QString loadedVoice;  // the voice espeak-ng has loaded; empty when unsure
    std::optional<QList<VoiceDescription>> voices;
    std::unique_ptr<ParagraphVoices> paragraphVoices;  // made at the first detection
    QHash<QString, QString> languageOfVoice;           // voice → its language, when first asked

    std::thread thread;  // last: starts once everything above is ready
};
