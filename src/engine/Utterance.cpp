#include "engine/Utterance.h"

#include <sonic.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>

#include "engine/VoiceEvents.h"
#include "speech/SpeechInterfaces.h"

namespace {

// espeak-ng starts every utterance with some 12 ms of near-silence: not worth playing.
constexpr int kSilenceLevel = 64;
// Sonic gets small slices, so a new speed reaches the output within a few milliseconds.
constexpr size_t kSonicSlice = 256;
// Synthesis may run this far ahead of playback (seconds of audio).
constexpr double kMaxAheadSeconds = 0.5;

float speedForRate(int32_t rate) {
    return std::pow(3.0f, float(rate) / 10.0f);
}

}  // namespace

Utterance::Utterance(QString text, int32_t streamNumber, int sampleRate,
                     std::shared_ptr<const VoiceSettings> settings,
                     std::shared_ptr<VoiceEvents> events)
    : fullText(std::move(text)),
      number(streamNumber),
      rate(sampleRate),
      maxAhead(size_t(sampleRate * kMaxAheadSeconds)),
      settings(std::move(settings)),
      events(std::move(events)),
      sonic(sonicCreateStream(sampleRate, 1)) {}

Utterance::~Utterance() {
    if (sonic) sonicDestroyStream(sonic);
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

bool Utterance::append(const int16_t* samples, size_t count) {
    std::unique_lock lock(mutex);
    synthesised += int64_t(count);
    if (!heardSound) {
        size_t first = 0;
        while (first < count && std::abs(samples[first]) <= kSilenceLevel) ++first;
        trimmed += int64_t(first);
        samples += first;
        count -= first;
        if (count == 0) return !cancelled;
        heardSound = true;
    }
    changed.wait(lock, [&] { return cancelled || bufferedLocked() < maxAhead; });
    if (cancelled) return false;
    if (readPos > raw.size() / 2) {
        raw.erase(raw.begin(), raw.begin() + std::ptrdiff_t(readPos));
        readPos = 0;
    }
    raw.insert(raw.end(), samples, samples + count);
    lock.unlock();
    wakeOutput();
    return true;
}

void Utterance::finishSynthesis(const QString& error) {
    {
        std::lock_guard lock(mutex);
        synthesisDone = true;
        if (failure.isEmpty()) failure = error;
    }
    wakeOutput();
}

void Utterance::release() {
    {
        std::lock_guard lock(mutex);
        released = true;
    }
    wakeOutput();
}

void Utterance::allowOutput() {
    {
        std::lock_guard lock(mutex);
        allowed = true;
    }
    wakeOutput();
}

void Utterance::attachOutput(AudioOutput* newOutput) {
    std::lock_guard lock(outputMutex);
    output = newOutput;
}

void Utterance::setOnDone(std::function<void()> callback) {
    std::unique_lock lock(mutex);
    if (!ending) {
        onDone = std::move(callback);
        return;
    }
    lock.unlock();
    if (callback) callback();
}

void Utterance::cancel() {
    cancelled = true;
    finish({}, false);
}

bool Utterance::isDone() const {
    std::lock_guard lock(mutex);
    return done;
}

bool Utterance::waitDone(int timeoutMs) const {
    std::unique_lock lock(mutex);
    if (timeoutMs < 0) {
        changed.wait(lock, [&] { return done; });
        return true;
    }
    return changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return done; });
}

QString Utterance::error() const {
    std::lock_guard lock(mutex);
    return failure;
}

size_t Utterance::pull(int16_t* out, size_t maxSamples) {
    std::vector<PendingEvent> due;
    bool fireStart = false;
    size_t produced = 0;
    {
        std::lock_guard lock(mutex);
        if (!outputOpenLocked() || ending) return 0;
        fireStart = !std::exchange(startFired, true);

        // Speed and gain are read here, at the output, so a change is heard within the
        // few milliseconds the output keeps buffered.
        const float speed = speedForRate(settings->rate.load());
        if (speed != sonicSpeed) {
            sonicSetSpeed(sonic, speed);
            sonicSpeed = speed;
        }
        const int32_t gain = settings->volume.load();

        while (produced < maxSamples) {
            const int ready = sonicSamplesAvailable(sonic);
            if (ready > 0) {
                const int wanted = int(std::min<size_t>(size_t(ready), maxSamples - produced));
                const int got = sonicReadShortFromStream(sonic, out + produced, wanted);
                for (int i = 0; i < got; ++i)
                    out[produced + i] = int16_t(out[produced + i] * gain / 100);
                produced += size_t(got);
                playedPosition += got * double(sonicSpeed);
                if (got <= 0) break;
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
        playedPosition = std::min(playedPosition, double(fedToSonic));
        takeDueEventsLocked(&due);
    }
    changed.notify_all();  // room for synthesis
    if (fireStart) events->fire(DISPID_SVEStreamStart, {number, qint64(0)});
    fireEvents(due);
    return produced;
}

bool Utterance::exhausted() const {
    std::lock_guard lock(mutex);
    return exhaustedLocked();
}

bool Utterance::exhaustedLocked() const {
    return ending || (synthesisDone && sonicFlushed && bufferedLocked() == 0 &&
                      sonicSamplesAvailable(sonic) == 0);
}

void Utterance::outputFinished() {
    std::vector<PendingEvent> due;
    {
        std::lock_guard lock(mutex);
        for (PendingEvent event : pending) {
            event.position = std::max<int64_t>(0, event.position - trimmed);
            due.push_back(event);
        }
        pending.clear();
    }
    fireEvents(due);
    finish({}, true);
}

void Utterance::outputFailed(const QString& reason) {
    cancelled = true;
    {
        std::lock_guard lock(mutex);
        if (!ending) failure = reason;
    }
    finish(reason, true);
}

void Utterance::feedSonicLocked() {
    const size_t count = std::min(kSonicSlice, bufferedLocked());
    sonicWriteShortToStream(sonic, raw.data() + readPos, int(count));
    readPos += count;
    fedToSonic += int64_t(count);
}

void Utterance::takeDueEventsLocked(std::vector<PendingEvent>* due) {
    const bool all = exhaustedLocked();
    while (!pending.empty() &&
           (all || double(pending.front().position - trimmed) <= playedPosition)) {
        PendingEvent event = pending.front();
        event.position = std::max<int64_t>(0, event.position - trimmed);
        due->push_back(event);
        pending.pop_front();
    }
}

void Utterance::fireEvents(const std::vector<PendingEvent>& due) {
    for (const PendingEvent& event : due) {
        // Stream positions are byte offsets into the utterance's 16-bit audio.
        events->fire(event.dispId,
                     {number, qint64(event.position * 2), event.characterPosition, event.length});
    }
}

void Utterance::wakeOutput() {
    std::lock_guard lock(outputMutex);
    if (output) output->wake();
}

void Utterance::finish(const QString& error, bool fireEnd) {
    std::function<void()> callback;
    qint64 position = 0;
    {
        std::lock_guard lock(mutex);
        if (ending) return;
        ending = true;
        if (failure.isEmpty()) failure = error;
        callback = std::move(onDone);
        position = (synthesised - trimmed) * 2;
    }
    // The end event goes out before anyone waiting for the end is woken.
    if (fireEnd) events->fire(DISPID_SVEStreamEnd, {number, position});
    {
        std::lock_guard lock(mutex);
        done = true;
    }
    changed.notify_all();
    if (callback) callback();
}
