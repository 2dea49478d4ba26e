/*
 * Plays audio into memory: each opened output runs a thread that pulls samples from its source,
 * appends them to the shared recording and reports them heard. An empty pull either ends the
 * output, if the source is exhausted, or makes it wait and try again. The sink and its outputs
 * share the recording, so it outlives whichever goes first.
 */
#include "engine/MemoryAudioSink.h"

#include <chrono>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

/// Plays one utterance into the recording from a thread of its own.
class MemoryOutput final : public AudioOutput {
public:
    MemoryOutput(std::shared_ptr<MemoryAudioSink::Recording> sharedRecording, AudioSource& pullFrom,
                 int rateHz, bool paceInRealTime)
        : recording(std::move(sharedRecording)),
          source(pullFrom),
          sampleRate(rateHz),
          realTime(paceInRealTime),
          thread([this] { run(); }) {}

    // Joining means no call to the source follows destruction, but also that the output must not
    // be destroyed on its own thread.
    ~MemoryOutput() override {
        {
            std::lock_guard lock(mutex);
            stopping = true;
        }
        changed.notify_all();
        thread.join();
    }

    void followPause() override {
        {
            std::lock_guard lock(mutex);
            paused = source.wantsPaused();
        }
        changed.notify_all();
    }

    // The flag remembers a wake that comes between an empty pull and the wait, which would
    // otherwise be missed.
    void wake() override {
        {
            std::lock_guard lock(mutex);
            woken = true;
        }
        changed.notify_all();
    }

private:
    void run() {
        // At 22050 Hz a real-time slice is 220 samples, just under 10 ms.
        const size_t slice = realTime ? size_t(sampleRate / 100) : 4096;
        std::vector<int16_t> buffer(slice);
        Clock::time_point due = Clock::now();
        uint64_t played = 0;
        {
            std::lock_guard lock(mutex);
            paused = source.wantsPaused();
        }
        while (true) {
            {
                std::unique_lock lock(mutex);
                if (paused) {
                    changed.wait(lock, [&] { return stopping || !paused; });
                    // Restarts the clock, so the time spent paused is not made up by a burst of
                    // samples.
                    due = Clock::now();
                }
                if (stopping) return;
            }
            const size_t got = source.pull(buffer.data(), slice);
            if (got > 0) {
                record(buffer.data(), got);
                // Recorded is heard.
                played += got;
                // Reports the running total for this output, not the slice: 220, 440, 660.
                source.heard(played);
                if (realTime) {
                    // Counted from the previous due time, not from now, so small delays do not add
                    // up. A pause does not cut this wait short; it takes effect on the next round.
                    due += std::chrono::microseconds(int64_t(got) * 1'000'000 / sampleRate);
                    std::unique_lock lock(mutex);
                    changed.wait_until(lock, due, [&] { return stopping; });
                }
                continue;
            }
            if (source.exhausted()) {
                source.outputFinished();
                return;
            }
            std::unique_lock lock(mutex);
            // Tries again after 10 ms even without a wake.
            changed.wait_for(lock, std::chrono::milliseconds(10),
                             [&] { return stopping || woken; });
            woken = false;
            due = Clock::now();
        }
    }

    void record(const int16_t* samples, size_t count) {
        {
            std::lock_guard lock(recording->mutex);
            recording->samples.insert(recording->samples.end(), samples, samples + count);
        }
        recording->grew.notify_all();
    }

    const std::shared_ptr<MemoryAudioSink::Recording> recording;
    // Held by reference, so the source must outlive this output.
    AudioSource& source;
    const int sampleRate;
    const bool realTime;
    std::mutex mutex;
    std::condition_variable changed;
    bool stopping = false;
    bool paused = false;
    bool woken = false;
    std::thread thread;  // last: starts once everything above is ready
};

}  // namespace

MemoryAudioSink::MemoryAudioSink(Pacing chosenPacing) : pacing(chosenPacing) {}

// The recorded rate is that of the latest open, while samples from earlier outputs stay in the
// recording.
std::unique_ptr<AudioOutput> MemoryAudioSink::open(int sampleRate, AudioSource& source) {
    {
        std::lock_guard lock(recording->mutex);
        recording->sampleRate = sampleRate;
    }
    return std::make_unique<MemoryOutput>(recording, source, sampleRate,
                                          pacing == Pacing::RealTime);
}

std::vector<int16_t> MemoryAudioSink::samples() const {
    std::lock_guard lock(recording->mutex);
    return recording->samples;
}

size_t MemoryAudioSink::sampleCount() const {
    std::lock_guard lock(recording->mutex);
    return recording->samples.size();
}

int MemoryAudioSink::sampleRate() const {
    std::lock_guard lock(recording->mutex);
    return recording->sampleRate;
}

void MemoryAudioSink::clear() {
    std::lock_guard lock(recording->mutex);
    recording->samples.clear();
}

// Counts everything since the last clear, so it returns at once if enough is already there, and
// false on timeout.
bool MemoryAudioSink::waitForSamples(size_t count, int timeoutMs) const {
    std::unique_lock lock(recording->mutex);
    return recording->grew.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                    [&] { return recording->samples.size() >= count; });
}
