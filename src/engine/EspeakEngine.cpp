#include "engine/EspeakEngine.h"

#include <espeak-ng/espeak_ng.h>
#include <espeak-ng/speak_lib.h>

#include <QCoreApplication>  // translate() is thread-safe, so engine threads may call it
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "engine/EspeakVoiceList.h"
#include "engine/ParagraphVoices.h"
#include "engine/TextChunks.h"
#include "engine/Utterance.h"
#include "platform/ErrorBoundary.h"
#include "speech/SpeechInterfaces.h"
#include "text/PronunciationMatcher.h"

namespace {

// espeak-ng hands its audio over in buffers of about this many milliseconds.
constexpr int kEspeakBufferMs = 20;

/// What the synthesis callback needs about the chunk being spoken; espeak-ng hands it back
/// as every event's user data.
struct ChunkContext {
    Utterance* utterance;
    int64_t base;  // synthesis position of the chunk's first sample
    int sampleRate;
    QStringView text;
    qsizetype end;
    const ChunkPositions* positions;
    /// For a chunk of an utterance nobody hears as it plays: true when one that is heard waits
    /// for the engine, so the chunk stops at its next sentence.
    std::function<bool()> othersWait = {};
    bool failed = false;      // the callback could not keep what espeak-ng gave it
    qsizetype resumeAt = -1;  // where the text goes on when the chunk stopped for others
};

/// At a sentence of a chunk that others wait for: keeps the audio before the sentence, notes
/// where to go on from, and says to stop. espeak-ng starts the sentence afresh when its turn
/// comes again, so the audio is as if it had gone on.
bool stopBeforeSentence(ChunkContext& chunk, const espeak_EVENT& sentence, qsizetype offset,
                        short* samples, int count) {
    const qsizetype start = chunk.positions->offsetOf(1);
    if (!chunk.othersWait || offset <= start || !chunk.othersWait()) return false;
    Utterance& utterance = *chunk.utterance;
    const int64_t position =
        chunk.base + int64_t(sentence.audio_position) * chunk.sampleRate / 1000;
    const int64_t keep = std::clamp<int64_t>(position - utterance.synthesisedSamples(), 0, count);
    if (samples && keep > 0) utterance.append(samples, size_t(keep));
    chunk.resumeAt = offset;
    return true;
}

int collectSynthesis(ChunkContext& chunk, short* samples, int count, espeak_EVENT* events) {
    Utterance& utterance = *chunk.utterance;
    if (utterance.synthesisStopped()) return 1;
    for (espeak_EVENT* event = events; event->type != espeakEVENT_LIST_TERMINATED; ++event) {
        if (event->type != espeakEVENT_WORD && event->type != espeakEVENT_SENTENCE) continue;
        // espeak-ng also reports empty "words" at some pauses; they are no words of the text.
        if (event->type == espeakEVENT_WORD && event->length <= 0) continue;
        const int64_t position =
            chunk.base + int64_t(event->audio_position) * chunk.sampleRate / 1000;
        const qsizetype offset = chunk.positions->offsetOf(event->text_position);
        if (event->type == espeakEVENT_SENTENCE &&
            stopBeforeSentence(chunk, *event, offset, samples, count))
            return 1;
        if (event->type == espeakEVENT_WORD) {
            const qsizetype end =
                chunk.positions->endOffsetOf(event->text_position + event->length);
            utterance.addEvent(position, DISPID_SVEWord, int32_t(offset), int32_t(end - offset));
        } else {
            const qsizetype length = sentenceLength(chunk.text, offset, chunk.end);
            utterance.addEvent(position, DISPID_SVESentenceBoundary, int32_t(offset),
                               int32_t(length));
        }
    }
    if (samples && count > 0) utterance.append(samples, size_t(count));
    return utterance.synthesisStopped() ? 1 : 0;
}

/// espeak-ng's synthesis callback. It never waits. Nothing may unwind into espeak-ng's C
/// code: running out of memory aborts the chunk, and the engine reports it.
int onSynth(short* samples, int count, espeak_EVENT* events) {
    auto* chunk = events ? static_cast<ChunkContext*>(events->user_data) : nullptr;
    if (!chunk) return 0;  // the warm-up: nobody wants its sound
    try {
        return collectSynthesis(*chunk, samples, count, events);
    } catch (...) {
        chunk->failed = true;
        return 1;
    }
}

QString trimmedMessage(QString text) {
    text = text.trimmed();
    while (text.endsWith(u'.')) text.chop(1);
    return text;
}

QString statusText(espeak_ng_STATUS status) {
    char buffer[512] = {};
    espeak_ng_GetStatusCodeMessage(status, buffer, sizeof buffer);
    return trimmedMessage(QString::fromLocal8Bit(buffer));
}

/// espeak-ng's own message, with the file it concerns when it names one.
QString statusText(espeak_ng_STATUS status, espeak_ng_ERROR_CONTEXT context) {
    char* text = nullptr;
    size_t size = 0;
    if (FILE* stream = open_memstream(&text, &size)) {
        espeak_ng_PrintStatusCodeMessage(status, stream, context);
        std::fclose(stream);
        const QString message = trimmedMessage(QString::fromLocal8Bit(text, qsizetype(size)));
        std::free(text);
        if (!message.isEmpty()) return message;
    }
    return statusText(status);
}

}  // namespace

void EngineDoorbell::ring() {
    {
        std::lock_guard lock(mutex);
        ++count;
    }
    rung.notify_all();
}

uint64_t EngineDoorbell::rings() const {
    std::lock_guard lock(mutex);
    return count;
}

void EngineDoorbell::wait(uint64_t seen) {
    std::unique_lock lock(mutex);
    rung.wait(lock, [&] { return count != seen; });
}

EspeakEngine::EspeakEngine()
    : pronunciationSource(std::make_shared<PronunciationSource>()), thread([this] { run(); }) {}

EspeakEngine::~EspeakEngine() {
    stop();
    // No espeak_ng_Terminate here: at exit it can wait forever on espeak-ng's own threads,
    // and the process is ending anyway.
}

void EspeakEngine::stop() {
    {
        std::lock_guard lock(mutex);
        stopping = true;
    }
    doorbell->ring();
    if (thread.joinable()) thread.join();
    failAll(QCoreApplication::translate("Engine", "The speech engine has stopped"));
}

void EspeakEngine::warmUp() {
    {
        std::lock_guard lock(mutex);
        if (state == State::Idle || state == State::Failed || dataPathChanged) requestInitLocked();
    }
    doorbell->ring();
}

void EspeakEngine::setDataPath(const QString& path) {
    std::lock_guard lock(mutex);
    dataPath = path;
    dataPathChanged = true;
}

void EspeakEngine::synthesise(std::shared_ptr<Utterance> utterance) {
    utterance->attachEngine([bell = doorbell] { bell->ring(); });
    {
        std::lock_guard lock(mutex);
        if (stopping) {
            utterance->finishSynthesis(
                QCoreApplication::translate("Engine", "The speech engine has stopped"));
            return;
        }
        auto job = std::make_shared<Job>();
        job->utterance = std::move(utterance);
        // One dictionary for the whole utterance: the one in use when it was spoken.
        job->pronunciations = pronunciationSource->current();
        jobs.push_back(std::move(job));
        if (state == State::Idle || state == State::Failed || dataPathChanged) requestInitLocked();
    }
    doorbell->ring();
}

void EspeakEngine::listVoices(std::function<void(QList<VoiceDescription>, CallStatus)> done) {
    post([this, done = std::move(done)](bool ready) {
        if (ready)
            done(installedVoices(), CallStatus::success());
        else
            done({}, CallStatus::failure(failureReason()));
    });
}

QString EspeakEngine::failureReason() {
    std::lock_guard lock(mutex);
    return failure;
}

void EspeakEngine::tryVoice(const QString& id, std::function<void(CallStatus)> done) {
    post([this, id, done = std::move(done)](bool ready) {
        if (!ready) {
            done(CallStatus::failure(failureReason()));
            return;
        }
        const QString error = EspeakVoiceList::load(id);
        loadedVoice = error.isEmpty() ? id : QString();
        done(error.isEmpty() ? CallStatus::success() : CallStatus::failure(error));
    });
}

void EspeakEngine::prepareDetection() {
    post([this](bool ready) {
        if (ready) paragraphVoicesNow();
    });
}

QString EspeakEngine::voiceLanguage(const QString& voiceId) {
    if (languageOfVoice.isEmpty())
        for (const VoiceDescription& voice : installedVoices())
            if (!voice.isVariant) languageOfVoice.insert(voice.id, voice.language.toLower());
    const QString voice = voiceId.isEmpty() ? QStringLiteral(ESPEAKNG_DEFAULT_VOICE)
                                            : EspeakVoiceList::voiceOf(voiceId);
    // A voice may be named by its language ("en-us") rather than its file.
    return languageOfVoice.value(voice, voice.toLower());
}

ParagraphVoices& EspeakEngine::paragraphVoicesNow() {
    if (!paragraphVoices) paragraphVoices = std::make_unique<ParagraphVoices>(installedVoices());
    return *paragraphVoices;
}

void EspeakEngine::post(Task task) {
    {
        std::lock_guard lock(mutex);
        if (stopping) return;
        tasks.push_back(std::move(task));
        if (state == State::Idle) requestInitLocked();
    }
    doorbell->ring();
}

bool EspeakEngine::runTask() {
    Task task;
    bool ready;
    {
        std::lock_guard lock(mutex);
        if (tasks.empty() || state == State::Idle || state == State::Initialising) return false;
        task = std::move(tasks.front());
        tasks.pop_front();
        ready = state == State::Ready;
    }
    try {
        task(ready);
    } catch (...) {
        // A task's answer is its caller's code: whatever it throws must not end this thread,
        // and is shown like any other failure.
        reportCurrentExceptionToApplication();
    }
    return true;
}

const QList<VoiceDescription>& EspeakEngine::installedVoices() {
    if (!voices) {
        voices = EspeakVoiceList::readInstalled();
        loadedVoice.clear();  // trying mbrola voices may have changed it
    }
    return *voices;
}

void EspeakEngine::requestInitLocked() {
    if (state == State::Initialising && initRequested) return;
    state = State::Initialising;
    initRequested = true;
}

void EspeakEngine::run() {
    while (true) {
        const uint64_t seen = doorbell->rings();
        bool ready;
        {
            std::unique_lock lock(mutex);
            if (stopping) return;
            if (initRequested) {
                initRequested = false;
                dataPathChanged = false;
                lock.unlock();
                initialise();
                continue;
            }
            ready = state == State::Ready;
        }
        if (runTask()) continue;
        std::shared_ptr<Job> job = ready ? nextJob() : nullptr;
        if (!job) {
            doorbell->wait(seen);
            continue;
        }
        bool more;
        try {
            more = synthesiseChunk(*job);
        } catch (...) {
            // Out of memory: this utterance ends, the engine thread goes on.
            job->utterance->finishSynthesis(
                QCoreApplication::translate("Engine", "The speech engine ran out of memory"));
            more = false;
        }
        if (!more) {
            std::lock_guard lock(mutex);
            std::erase(jobs, job);
        }
    }
}

std::shared_ptr<EspeakEngine::Job> EspeakEngine::nextJob() {
    std::deque<std::shared_ptr<Job>> candidates;
    {
        std::lock_guard lock(mutex);
        std::erase_if(jobs, [](const auto& job) { return job->utterance->synthesisStopped(); });
        candidates = jobs;
    }
    // Someone waits to hear an utterance played in real time: those come first, the one with
    // the least audio buffered first among them; a file being written takes what is left.
    std::shared_ptr<Job> best;
    bool bestRealTime = false;
    double bestBuffered = std::numeric_limits<double>::max();
    for (const auto& job : candidates) {
        if (!job->utterance->wantsSynthesis()) continue;
        const bool realTime = job->utterance->playsInRealTime();
        const double buffered = job->utterance->bufferedSeconds();
        if ((realTime && !bestRealTime) || (realTime == bestRealTime && buffered < bestBuffered)) {
            best = job;
            bestRealTime = realTime;
            bestBuffered = buffered;
        }
    }
    return best;
}

bool EspeakEngine::othersWait() {
    std::lock_guard lock(mutex);
    return !tasks.empty() || std::any_of(jobs.begin(), jobs.end(), [](const auto& job) {
        return job->utterance->playsInRealTime() && job->utterance->wantsSynthesis();
    });
}

void EspeakEngine::failAll(const QString& reason) {
    std::deque<std::shared_ptr<Job>> failing;
    {
        std::lock_guard lock(mutex);
        failing.swap(jobs);
    }
    for (const auto& job : failing) job->utterance->finishSynthesis(reason);
}

void EspeakEngine::initialise() {
    QString path;
    {
        std::lock_guard lock(mutex);
        path = dataPath;
    }
    if (espeakInitialised) {
        espeak_ng_Terminate();
        espeakInitialised = false;
    }
    loadedVoice.clear();
    voices.reset();
    paragraphVoices.reset();

    QString error;
    const QByteArray pathBytes = path.toLocal8Bit();
    espeak_ng_InitializePath(path.isEmpty() ? nullptr : pathBytes.constData());
    espeak_ng_ERROR_CONTEXT context = nullptr;
    espeak_ng_STATUS status = espeak_ng_Initialize(&context);
    if (status != ENS_OK) {
        error = statusText(status, context);
        espeak_ng_ClearErrorContext(&context);
    } else {
        espeakInitialised = true;
        status = espeak_ng_InitializeOutput(ENOUTPUT_MODE_SYNCHRONOUS, kEspeakBufferMs, nullptr);
        if (status == ENS_OK) {
            espeak_SetSynthCallback(onSynth);
            status = espeak_ng_SetVoiceByName(ESPEAKNG_DEFAULT_VOICE);
        }
        if (status != ENS_OK)
            error = statusText(status);
        else
            loadedVoice = QStringLiteral(ESPEAKNG_DEFAULT_VOICE);
    }
    if (error.isEmpty()) {
        // One tiny utterance loads what the first real one would otherwise wait for.
        static const char warmText[] = "a";
        espeak_ng_Synthesize(warmText, sizeof warmText, 0, POS_CHARACTER, 0, espeakCHARS_UTF8,
                             nullptr, nullptr);
    }

    QString failed;
    {
        std::lock_guard lock(mutex);
        if (initRequested) return;  // asked again meanwhile (a new data path): that one counts
        if (error.isEmpty()) {
            state = State::Ready;
            failure.clear();
        } else {
            state = State::Failed;
            failure = QCoreApplication::translate("Engine", "The speech engine could not start: %1")
                          .arg(error);
            failed = failure;
        }
    }
    if (!failed.isEmpty()) failAll(failed);
}

QString EspeakEngine::chunkVoice(Job& job, qsizetype& end) {
    if (!job.choice.detectLanguage || EspeakVoiceList::isMbrola(job.choice.id))
        return job.choice.id;
    if (job.from >= job.paragraphStop) {
        if (!paragraphVoices)
            paragraphVoices = std::make_unique<ParagraphVoices>(installedVoices());
        const QString& text = job.utterance->text();
        job.paragraphStop = paragraphEnd(text, job.from);
        job.paragraphVoice = paragraphVoices->voiceFor(
            QStringView(text).mid(job.from, job.paragraphStop - job.from), job.choice.id);
    }
    end = std::min(end, job.paragraphStop);
    return job.paragraphVoice;
}

bool EspeakEngine::useVoice(Job& job, const QString& voice) {
    Utterance& utterance = *job.utterance;
    const QString name = voice.isEmpty() ? QStringLiteral(ESPEAKNG_DEFAULT_VOICE) : voice;
    if (name != loadedVoice) {
        const QString error = EspeakVoiceList::load(name);
        loadedVoice = error.isEmpty() ? name : QString();
        if (!error.isEmpty()) {
            // A paragraph's own voice that fails leaves the paragraph to the chosen one.
            if (voice != job.choice.id) return useVoice(job, job.choice.id);
            const QString description =
                job.choice.description.isEmpty() ? name : job.choice.description;
            utterance.finishSynthesis(
                QCoreApplication::translate("Engine", "The voice \"%1\" could not be loaded: %2")
                    .arg(description, error));
            return false;
        }
    }
    if (!job.voiced) {
        utterance.beginSynthesis(EspeakVoiceList::sampleRate());
    } else if (voice != job.lastVoice) {
        utterance.addVoiceChange(utterance.synthesisedSamples(), name);
    }
    job.voiced = true;
    job.lastVoice = voice;
    return true;
}

bool EspeakEngine::synthesiseChunk(Job& job) {
    Utterance& utterance = *job.utterance;
    if (!job.begun) {
        job.choice = utterance.voice();
        job.begun = true;
    }
    const QString& text = utterance.text();
    qsizetype end = nextChunkEnd(text, job.from);
    const QString voice = job.from < text.size() ? chunkVoice(job, end) : job.choice.id;
    if (!useVoice(job, voice)) return false;
    if (job.from >= text.size()) {
        utterance.finishSynthesis();
        return false;
    }
    const int sampleRate = utterance.synthesisSampleRate();
    // The dictionary is applied here, so everything spoken gets it; plain text otherwise, no
    // markup, and phonemes only from the dictionary.
    const PreparedChunk prepared =
        prepareChunk(text, job.from, end, job.pronunciations.get(),
                     job.pronunciations ? voiceLanguage(voice) : QString());
    const QByteArray& utf8 = prepared.utf8;
    const unsigned flags = prepared.flags;
    ChunkContext chunk{&utterance,         utterance.synthesisedSamples(), sampleRate, text, end,
                       &prepared.positions};
    if (!utterance.playsInRealTime()) chunk.othersWait = [this] { return othersWait(); };
    const espeak_ng_STATUS status = espeak_ng_Synthesize(
        utf8.constData(), size_t(utf8.size()) + 1, 0, POS_CHARACTER, 0, flags, nullptr, &chunk);
    if (chunk.failed) {
        utterance.finishSynthesis(
            QCoreApplication::translate("Engine", "The speech engine ran out of memory"));
        return false;
    }
    if (status != ENS_OK && status != ENS_SPEECH_STOPPED) {
        utterance.finishSynthesis(
            QCoreApplication::translate("Engine", "The speech engine failed: %1")
                .arg(statusText(status)));
        return false;
    }
    if (chunk.resumeAt >= 0) {
        // Stopped at a sentence for an utterance that is heard: the rest comes later.
        job.from = chunk.resumeAt;
        return !utterance.synthesisStopped();
    }
    job.from = end;
    if (end < text.size()) return !utterance.synthesisStopped();
    utterance.finishSynthesis();
    return false;
}

// espeak-ng 1.51 asks libpcaudio for a sound device whenever its output is initialised, even
// for synchronous output that never plays: libpcaudio then opens a throwaway PulseAudio stream
// and waits for the server without a time limit. A frozen server would keep the engine thread
// from ever starting (and the program from closing), and every start pays for a connection it
// never uses. Sound goes through our own sinks, so the program answers that it has no device;
// the executable's definition comes first in the dynamic linker's lookup, and espeak-ng copes
// with having no device as it does on a machine without sound.
extern "C" __attribute__((visibility("default"))) struct audio_object* create_audio_device_object(
    const char* /*device*/, const char* /*applicationName*/, const char* /*description*/) {
    return nullptr;
}
