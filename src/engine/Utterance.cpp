#include "engine/Utterance.h"

#include <sonic.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>

#include "engine/EventDelivery.h"
#include "engine/VoiceEvents.h"
#include "speech/SpeechInterfaces.h"

namespace {

// espeak-ng starts every utterance with some 12 ms of near-silence: not worth playing.
constexpr int kSilenceLevel = 64;
// Sonic gets small slices, so a new speed reaches the output within a few milliseconds.
constexpr size_t kSonicSlice = 256;
// Synthesis may run this far ahead of playback (seconds of audio).
constexpr double kMaxAheadSeconds = 0.5;
// ... or of a sink that takes audio as fast as it comes: it takes it in bursts, and the engine
// should not stop between chunks while it gathers the next one.
constexpr double kMaxAheadSecondsNotRealTime = 10;

float speedForRate(int32_t rate) {
    return std::pow(3.0f, float(rate) / 10.0f);
}

// Pitch 50 is the voice's own; each end is half an octave away. Shifted by sonic where the
// output pulls, not by espeak-ng, whose pitch reaches only text not yet synthesised: so a change
// is heard as soon as a rate or volume change is.
float factorForPitch(int32_t pitch) {
    return std::pow(2.0f, float(pitch - 50) / 100.0f);
}

bool isPlayable(UtteranceState state) {
    return state == UtteranceState::Playing || state == UtteranceState::Draining;
}

}  // namespace

Utterance::Utterance(QString text, int32_t streamNumber, Context voiceContext)
    : fullText(std::move(text)), number(streamNumber), context(std::move(voiceContext)) {}

Utterance::~Utterance() {
    closeOutput();
    if (sonic) sonicDestroyStream(sonic);
}

bool Utterance::isFinal(UtteranceState state) {
    return state == UtteranceState::Done || state == UtteranceState::Cancelled ||
           state == UtteranceState::Failed;
}

bool Utterance::isReleased(UtteranceState state) {
    return state != UtteranceState::Queued && state != UtteranceState::WaitingForCaller;
}

// ---- Transitions: every change of state happens in this section. ----

void Utterance::release(bool voicePaused) {
    UtteranceState before;
    std::function<void()> wakeEngine;
    {
        std::lock_guard lock(mutex);
        before = current;
        if (current == UtteranceState::Queued)
            current = UtteranceState::WaitingForTurn;
        else if (current == UtteranceState::WaitingForCaller)
            current = voicePaused ? UtteranceState::Paused : UtteranceState::Playing;
        if (!isReleased(before) && isReleased(current)) {
            // The caller has set what it wanted: the voice is taken now, and synthesis may
            // start with it.
            chosenVoice = context.settings->voice();
            wakeEngine = wantsMore;
        }
        endIfSilentLocked();
    }
    afterCommand(before);
    if (wakeEngine) wakeEngine();
}

void Utterance::grantTurn(bool voicePaused) {
    UtteranceState before;
    {
        std::lock_guard lock(mutex);
        before = current;
        if (current == UtteranceState::Queued)
            current = UtteranceState::WaitingForCaller;
        else if (current == UtteranceState::WaitingForTurn)
            current = voicePaused ? UtteranceState::Paused : UtteranceState::Playing;
        endIfSilentLocked();
    }
    afterCommand(before);
}

void Utterance::pause() {
    UtteranceState before;
    {
        std::lock_guard lock(mutex);
        before = current;
        if (isPlayable(current)) current = UtteranceState::Paused;
    }
    afterCommand(before);
}

void Utterance::resume() {
    UtteranceState before;
    {
        std::lock_guard lock(mutex);
        before = current;
        if (current == UtteranceState::Paused) current = UtteranceState::Playing;
        endIfSilentLocked();
    }
    afterCommand(before);
}

void Utterance::cancel() {
    {
        std::lock_guard lock(mutex);
        if (isFinal(current)) return;
        endLocked(UtteranceState::Cancelled, {});
    }
    closeOutput();  // the sound stops now, not when the delivery thread comes round
}

void Utterance::finishSynthesis(const QString& error) {
    {
        std::lock_guard lock(mutex);
        synthesisDone = true;
        if (isFinal(current)) return;
        if (!error.isEmpty()) {
            endLocked(UtteranceState::Failed, error);
            return;
        }
        endIfSilentLocked();
    }
    wakeOutput();
}

void Utterance::outputFinished() {
    std::lock_guard lock(mutex);
    if (!isFinal(current)) endLocked(UtteranceState::Done, {});
}

void Utterance::outputFailed(const QString& reason) {
    std::lock_guard lock(mutex);
    if (!isFinal(current)) endLocked(UtteranceState::Failed, reason);
}

void Utterance::drainIfExhaustedLocked() {
    // Playing → Draining: every sample is out; what is left plays at the server.
    if (current == UtteranceState::Playing && exhaustedLocked()) current = UtteranceState::Draining;
}

void Utterance::endIfSilentLocked() {
    if (synthesisDone && !heardSound && isPlayable(current)) endLocked(UtteranceState::Done, {});
}

void Utterance::endLocked(UtteranceState finalState, const QString& reason) {
    current = finalState;
    if (finalState == UtteranceState::Failed) failure = reason;
    stopSynthesis = true;
    // The rest (closing the output, the last events, the voice moving on) must not run here:
    // this may be the sound server's callback, with its lock held.
    const bool posted = context.delivery &&
                        context.delivery->post([self = shared_from_this()] { self->deliverEnd(); });
    if (!posted) {
        // The runtime has shut down: nobody is listening any more; just let waiters go.
        endDelivered = true;
        finished.notify_all();
    }
}

// ---- Queries. ----

UtteranceState Utterance::state() const {
    std::lock_guard lock(mutex);
    return current;
}

bool Utterance::isFinal() const {
    return isFinal(state());
}

bool Utterance::waitFinished(int timeoutMs) const {
    std::unique_lock lock(mutex);
    if (timeoutMs < 0) {
        finished.wait(lock, [&] { return endDelivered; });
        return true;
    }
    return finished.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                             [&] { return endDelivered; });
}

QString Utterance::error() const {
    std::lock_guard lock(mutex);
    return failure;
}

bool Utterance::playableLocked() const {
    return isPlayable(current);
}

// ---- The engine thread. ----

VoiceChoice Utterance::voice() const {
    std::lock_guard lock(mutex);
    return chosenVoice;
}

void Utterance::attachEngine(std::function<void()> wake) {
    std::lock_guard lock(mutex);
    wantsMore = std::move(wake);
}

void Utterance::beginSynthesis(int rate) {
    std::lock_guard lock(mutex);
    if (sonic) return;
    sampleRate = rate;
    maxAhead = size_t(rate * (playsInRealTime() ? kMaxAheadSeconds : kMaxAheadSecondsNotRealTime));
    sonic = sonicCreateStream(rate, 1);
}

int Utterance::synthesisSampleRate() const {
    std::lock_guard lock(mutex);
    return sampleRate;
}

bool Utterance::wantsSynthesis() const {
    std::lock_guard lock(mutex);
    return isReleased(current) && !isFinal(current) && !synthesisDone && !aboveLimit;
}

double Utterance::bufferedSeconds() const {
    std::lock_guard lock(mutex);
    return sampleRate > 0 ? double(bufferedLocked()) / sampleRate : 0;
}

int64_t Utterance::synthesisedSamples() const {
    std::lock_guard lock(mutex);
    return synthesised;
}

void Utterance::addEvent(int64_t synthesisPosition, int32_t dispId, int32_t characterPosition,
                         int32_t length) {
    std::lock_guard lock(mutex);
    pending.push_back({synthesisPosition, dispId, characterPosition, length});
}

void Utterance::addVoiceChange(int64_t synthesisPosition, const QString& voiceId) {
    std::lock_guard lock(mutex);
    pending.push_back({synthesisPosition, DISPID_SVEVoiceChange, 0, 0, voiceId});
}

void Utterance::append(const int16_t* samples, size_t count) {
    bool firstSound = false;
    {
        std::lock_guard lock(mutex);
        if (isFinal(current)) return;
        synthesised += int64_t(count);
        if (!heardSound) {
            size_t first = 0;
            while (first < count && std::abs(samples[first]) <= kSilenceLevel) ++first;
            trimmed += int64_t(first);
            samples += first;
            count -= first;
            if (count == 0) return;
            heardSound = firstSound = true;
        }
        if (readPos > raw.size() / 2) {
            raw.erase(raw.begin(), raw.begin() + std::ptrdiff_t(readPos));
            readPos = 0;
        }
        raw.insert(raw.end(), samples, samples + count);
        if (bufferedLocked() >= maxAhead) aboveLimit = true;
    }
    if (firstSound) {
        // The first audible sample opens the output; the sink never waits for the server.
        std::lock_guard lock(outputMutex);
        if (!outputClosed) output = context.sink->open(sampleRate, *this);
    }
    wakeOutput();
}

// ---- The output's thread. ----

size_t Utterance::pull(int16_t* out, size_t maxSamples) {
    size_t produced = 0;
    std::function<void()> askForMore;
    {
        std::lock_guard lock(mutex);
        if (!playableLocked()) return 0;

        // Speed, pitch and gain are read here, at the output, so a change is heard within the
        // few milliseconds the output keeps buffered.
        const float speed = speedForRate(context.settings->rate.load());
        if (speed != sonicSpeed) {
            sonicSetSpeed(sonic, speed);
            sonicSpeed = speed;
        }
        const float pitch = factorForPitch(context.settings->pitch.load());
        if (pitch != sonicPitch) {
            sonicSetPitch(sonic, pitch);
            // sonic 0.2.0 resamples by the pitch but keeps its resampler's place from the old
            // factor, and exits the process on the mismatch; setting the rate starts that
            // place afresh.
            sonicSetRate(sonic, sonicGetRate(sonic));
            sonicPitch = pitch;
        }
        const int32_t gain = context.settings->volume.load();
        const double inputBefore = inputPlayed;
        const uint64_t outputBefore = pulled;

        while (produced < maxSamples) {
            const int ready = sonicSamplesAvailable(sonic);
            if (ready > 0) {
                const int wanted = int(std::min<size_t>(size_t(ready), maxSamples - produced));
                const int got = sonicReadShortFromStream(sonic, out + produced, wanted);
                if (got <= 0) break;
                for (int i = 0; i < got; ++i)
                    out[produced + i] = int16_t(out[produced + i] * gain / 100);
                produced += size_t(got);
                inputPlayed += got * double(sonicSpeed);
                continue;
            }
            if (bufferedLocked() > 0) {
                feedSonicLocked();
                continue;
            }
            if (synthesisDone && !sonicFlushed) {
                sonicFlushStream(sonic);
                sonicFlushed = true;
                continue;
            }
            break;
        }
        inputPlayed = std::min(inputPlayed, double(fedToSonic));
        pulled += produced;
        scheduleEventsLocked(inputBefore, outputBefore, sonicSpeed);
        drainIfExhaustedLocked();
        if (aboveLimit && bufferedLocked() < maxAhead / 2) {
            aboveLimit = false;
            askForMore = wantsMore;
        }
    }
    if (askForMore) askForMore();
    return produced;
}

bool Utterance::exhausted() const {
    std::lock_guard lock(mutex);
    return isFinal(current) || exhaustedLocked();
}

bool Utterance::exhaustedLocked() const {
    return synthesisDone && sonicFlushed && bufferedLocked() == 0 &&
           sonicSamplesAvailable(sonic) == 0;
}

void Utterance::heard(uint64_t samples) {
    std::lock_guard lock(mutex);
    if (isFinal(current)) return;
    deliverHeardLocked(samples);
}

bool Utterance::wantsPaused() const {
    std::lock_guard lock(mutex);
    return current == UtteranceState::Paused;
}

void Utterance::feedSonicLocked() {
    const size_t count = std::min(kSonicSlice, bufferedLocked());
    sonicWriteShortToStream(sonic, raw.data() + readPos, int(count));
    readPos += count;
    fedToSonic += int64_t(count);
}

void Utterance::scheduleEventsLocked(double inputBefore, uint64_t outputBefore, float speed) {
    const bool all = exhaustedLocked();
    while (!pending.empty() && (all || double(pending.front().position - trimmed) <= inputPlayed)) {
        Event event = pending.front();
        pending.pop_front();
        // Where in this pull's output the event's input sample landed.
        const double into = std::max(0.0, double(event.position - trimmed) - inputBefore);
        event.position =
            int64_t(std::min<double>(double(pulled), double(outputBefore) + into / speed));
        scheduled.push_back(event);
    }
}

void Utterance::deliverHeardLocked(uint64_t samples) {
    if (samples > 0 && !startDelivered) {
        startDelivered = true;
        postEvent({0, DISPID_SVEStreamStart, 0, 0});
    }
    while (!scheduled.empty() && uint64_t(scheduled.front().position) <= samples) {
        postEvent(scheduled.front());
        scheduled.pop_front();
    }
}

void Utterance::postEvent(const Event& event) {
    if (!context.delivery) return;
    context.delivery->post([self = shared_from_this(), event] {
        if (self->state() == UtteranceState::Cancelled) return;
        if (event.dispId == DISPID_SVEStreamStart) {
            self->context.events->fire(DISPID_SVEStreamStart, {self->number, qint64(0)});
            return;
        }
        self->context.events->fire(event.dispId, self->eventArguments(event));
    });
}

QVariantList Utterance::eventArguments(const Event& event) const {
    // Stream positions are byte offsets into the utterance's 16-bit audio.
    const qint64 position = qint64(event.position * 2);
    if (event.dispId == DISPID_SVEVoiceChange) return {number, position, event.voiceId};
    return {number, position, event.characterPosition, event.length};
}

// ---- The delivery thread. ----

void Utterance::deliverEnd() {
    closeOutput();
    UtteranceState finalState;
    QString reason;
    std::vector<Event> rest;
    bool fireStart = false;
    bool started = false;
    qint64 endPosition = 0;
    {
        std::lock_guard lock(mutex);
        finalState = current;
        reason = failure;
        if (finalState == UtteranceState::Done) {
            // Everything was heard: whatever is still waiting goes out now, in order.
            rest.assign(scheduled.begin(), scheduled.end());
            for (Event event : pending) {
                event.position = int64_t(pulled);
                rest.push_back(event);
            }
            fireStart = !std::exchange(startDelivered, true);
        }
        scheduled.clear();
        pending.clear();
        started = startDelivered;
        endPosition = qint64(pulled) * 2;
    }
    VoiceEvents& events = *context.events;
    if (finalState == UtteranceState::Done) {
        if (fireStart) events.fire(DISPID_SVEStreamStart, {number, qint64(0)});
        for (const Event& event : rest) events.fire(event.dispId, eventArguments(event));
    }
    if (finalState != UtteranceState::Cancelled && started)
        events.fire(DISPID_SVEStreamEnd, {number, endPosition});
    if (finalState == UtteranceState::Failed) events.fire(DISPID_SVEStreamFailed, {number, reason});
    {
        std::lock_guard lock(mutex);
        endDelivered = true;
    }
    finished.notify_all();
    std::function<void()> askForMore;
    {
        std::lock_guard lock(mutex);
        askForMore = wantsMore;
    }
    if (askForMore) askForMore();  // the engine drops this utterance from its work
    if (context.onFinished) context.onFinished();
}

// ---- The output. ----

void Utterance::afterCommand(UtteranceState before) {
    const UtteranceState after = state();
    if ((before == UtteranceState::Paused) != (after == UtteranceState::Paused)) followPause();
    if (isPlayable(after)) wakeOutput();
}

void Utterance::wakeOutput() {
    std::lock_guard lock(outputMutex);
    if (output) output->wake();
}

void Utterance::followPause() {
    std::lock_guard lock(outputMutex);
    if (output) output->followPause();
}

void Utterance::closeOutput() {
    std::unique_ptr<AudioOutput> closing;
    {
        std::lock_guard lock(outputMutex);
        outputClosed = true;
        closing = std::move(output);
        // Destroyed under the lock: nobody may call it in the meantime. The output takes the
        // sound server's lock; the state lock is not held here.
        closing.reset();
    }
}
