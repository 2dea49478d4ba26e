#include "engine/EspeakEngine.h"

#include <espeak-ng/espeak_ng.h>
#include <espeak-ng/speak_lib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "engine/TextChunks.h"
#include "engine/Utterance.h"
#include "platform/Errors.h"
#include "speech/SpeechInterfaces.h"

namespace {

// espeak-ng hands its audio over in buffers of about this many milliseconds.
constexpr int kEspeakBufferMs = 20;
// How long creating a voice may wait for espeak-ng to load its data.
constexpr auto kInitTimeout = std::chrono::seconds(2);

/// What the synthesis callback needs about the chunk being spoken.
struct ChunkContext {
    Utterance* utterance;
    int64_t base;  // synthesis position of the chunk's first sample
    int sampleRate;
    QStringView text;
    qsizetype end;
    const ChunkPositions* positions;
    bool failed = false;  // the callback could not keep what espeak-ng gave it
};

// Set by the engine thread around each espeak-ng call; null while warming up, so that
// audio is discarded.
ChunkContext* activeChunk = nullptr;

int collectSynthesis(short* samples, int count, espeak_EVENT* events) {
    ChunkContext* chunk = activeChunk;
    if (!chunk) return 0;
    Utterance& utterance = *chunk->utterance;
    if (utterance.isCancelled()) return 1;
    for (espeak_EVENT* event = events; event && event->type != espeakEVENT_LIST_TERMINATED;
         ++event) {
        if (event->type != espeakEVENT_WORD && event->type != espeakEVENT_SENTENCE) continue;
        // espeak-ng also reports empty "words" at some pauses; they are no words of the text.
        if (event->type == espeakEVENT_WORD && event->length <= 0) continue;
        const int64_t position =
            chunk->base + int64_t(event->audio_position) * chunk->sampleRate / 1000;
        const qsizetype offset = chunk->positions->offsetOf(event->text_position);
        if (event->type == espeakEVENT_WORD) {
            const qsizetype end = chunk->positions->offsetOf(event->text_position + event->length);
            utterance.addEvent(position, DISPID_SVEWord, int32_t(offset), int32_t(end - offset));
        } else {
            const qsizetype length = sentenceLength(chunk->text, offset, chunk->end);
            utterance.addEvent(position, DISPID_SVESentenceBoundary, int32_t(offset),
                               int32_t(length));
        }
    }
    if (samples && count > 0 && !utterance.append(samples, size_t(count))) return 1;
    return utterance.isCancelled() ? 1 : 0;
}

/// espeak-ng's synthesis callback. Nothing may unwind into espeak-ng's C code: running out
/// of memory aborts the utterance, and speak() reports it.
int onSynth(short* samples, int count, espeak_EVENT* events) {
    try {
        return collectSynthesis(samples, count, events);
    } catch (...) {
        if (activeChunk) activeChunk->failed = true;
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

EspeakEngine& EspeakEngine::instance() {
    static EspeakEngine engine;
    return engine;
}

EspeakEngine::~EspeakEngine() {
    std::deque<std::shared_ptr<Utterance>> left;
    {
        std::lock_guard lock(mutex);
        stopping = true;
        left.swap(queue);
        if (active) left.push_back(active);
    }
    for (const auto& utterance : left) utterance->cancel();
    wakeUp.notify_all();
    if (thread.joinable()) thread.join();
    // No espeak_ng_Terminate here: at exit it can wait forever on espeak-ng's own threads,
    // and the process is ending anyway.
}

void EspeakEngine::warmUp() {
    std::lock_guard lock(mutex);
    startLocked();
    if (state == State::Idle || state == State::Failed || dataPathChanged) requestInitLocked();
}

int EspeakEngine::ready() {
    std::unique_lock lock(mutex);
    startLocked();
    if (state == State::Ready && !dataPathChanged) return sampleRate;
    if (state != State::Initialising) requestInitLocked();
    if (!stateChanged.wait_for(lock, kInitTimeout, [&] { return state != State::Initialising; }))
        throw EOleSysError(QStringLiteral("The speech engine did not start in time"));
    if (state == State::Failed) throw EOleSysError(failure);
    return sampleRate;
}

void EspeakEngine::setDataPath(const QString& path) {
    std::lock_guard lock(mutex);
    dataPath = path;
    dataPathChanged = true;
}

void EspeakEngine::synthesise(std::shared_ptr<Utterance> utterance) {
    {
        std::lock_guard lock(mutex);
        startLocked();
        queue.push_back(std::move(utterance));
    }
    wakeUp.notify_all();
}

void EspeakEngine::startLocked() {
    if (!thread.joinable()) thread = std::thread([this] { run(); });
}

void EspeakEngine::requestInitLocked() {
    state = State::Initialising;
    initRequested = true;
    wakeUp.notify_all();
}

void EspeakEngine::run() {
    std::unique_lock lock(mutex);
    while (true) {
        wakeUp.wait(lock, [&] { return stopping || initRequested || !queue.empty(); });
        if (stopping) return;
        if (initRequested) {
            initRequested = false;
            dataPathChanged = false;
            lock.unlock();
            initialise();
            lock.lock();
            continue;
        }
        active = std::move(queue.front());
        queue.pop_front();
        const bool canSpeak = state == State::Ready;
        const QString why = failure;
        std::shared_ptr<Utterance> utterance = active;
        lock.unlock();
        try {
            if (canSpeak)
                speak(*utterance);
            else
                utterance->finishSynthesis(
                    why.isEmpty() ? QStringLiteral("The speech engine is not running") : why);
        } catch (...) {
            // Out of memory: this utterance ends, the engine thread goes on.
            utterance->finishSynthesis(QStringLiteral("The speech engine ran out of memory"));
        }
        lock.lock();
        active.reset();
    }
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

    QString error;
    int rate = 0;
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
        if (status != ENS_OK) error = statusText(status);
        rate = espeak_ng_GetSampleRate();
    }
    if (error.isEmpty()) {
        // One tiny utterance loads what the first real one would otherwise wait for.
        static const char warmText[] = "a";
        espeak_ng_Synthesize(warmText, sizeof warmText, 0, POS_CHARACTER, 0, espeakCHARS_UTF8,
                             nullptr, nullptr);
    }

    {
        std::lock_guard lock(mutex);
        if (error.isEmpty()) {
            state = State::Ready;
            sampleRate = rate;
            failure.clear();
        } else {
            state = State::Failed;
            failure = QStringLiteral("The speech engine could not start: %1").arg(error);
        }
    }
    stateChanged.notify_all();
}

void EspeakEngine::speak(Utterance& utterance) {
    const QString& text = utterance.text();
    QString error;
    qsizetype from = 0;
    while (from < text.size() && !utterance.isCancelled()) {
        const qsizetype end = nextChunkEnd(text, from);
        const QStringView chunkText = QStringView(text).mid(from, end - from);
        const QByteArray utf8 = chunkText.toUtf8();
        const ChunkPositions positions(chunkText, from);
        ChunkContext chunk{&utterance, utterance.synthesisedSamples(), sampleRate, text, end,
                           &positions};
        // Plain text only: no markup, no phoneme input. Chunks but the last end with the
        // pause that a sentence end gets.
        const unsigned flags = espeakCHARS_UTF8 | (end < text.size() ? espeakENDPAUSE : 0);
        activeChunk = &chunk;
        const espeak_ng_STATUS status =
            espeak_ng_Synthesize(utf8.constData(), size_t(utf8.size()) + 1, 0, POS_CHARACTER, 0,
                                 flags, nullptr, nullptr);
        activeChunk = nullptr;
        if (chunk.failed) {
            error = QStringLiteral("The speech engine ran out of memory");
            break;
        }
        if (status != ENS_OK && status != ENS_SPEECH_STOPPED) {
            error = QStringLiteral("The speech engine failed: %1").arg(statusText(status));
            break;
        }
        from = end;
    }
    utterance.finishSynthesis(error);
}
