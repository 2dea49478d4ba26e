/*
 * Records on a thread of its own and answers questions about what was heard and when. The thread
 * reads one block at a time, stamps it once the read returns, and appends its time and peak to one
 * vector and its samples to another, both guarded by one mutex. The queries scan those vectors
 * from the caller's thread, and a default-constructed time point means that nothing was found.
 * Waiting, quiet checks and onsets are built on firstSoundAfter and lastSoundBetween, which take
 * the mutex themselves, so their callers must not hold it.
 */
#include "support/MonitorRecorder.h"

#include <pulse/error.h>
#include <pulse/simple.h>

#include <cstdlib>
#include <stdexcept>
#include <string>

namespace {
constexpr int kRate = MonitorRecorder::sampleRate;
constexpr int kBlock = MonitorRecorder::blockSamples;  // 2 ms
}  // namespace

MonitorRecorder::MonitorRecorder() {
    const pa_sample_spec format{PA_SAMPLE_S16NE, kRate, 1};
    pa_buffer_attr attr;
    attr.maxlength = uint32_t(-1);
    // In bytes: 96 samples of 2 bytes make 192. Larger fragments would bring several blocks at
    // once, with nearly equal stamps.
    attr.fragsize = kBlock * 2;
    attr.tlength = attr.prebuf = attr.minreq = uint32_t(-1);
    int error = 0;
    simple = pa_simple_new(nullptr, "Parlevo monitor", PA_STREAM_RECORD, "@DEFAULT_MONITOR@",
                           "Monitor", &format, nullptr, &attr, &error);
    if (!simple)
        throw std::runtime_error(std::string("Cannot record the monitor: ") + pa_strerror(error));
    // Started last, because run() uses the connection at once.
    thread = std::thread([this] { run(); });
}

std::unique_ptr<MonitorRecorder> MonitorRecorder::start(std::string* why) {
    try {
        return std::make_unique<MonitorRecorder>();
    } catch (const std::exception& error) {
        *why = std::string(error.what()) + " (tools/test starts a sound server for the tests)";
        return nullptr;
    }
}

MonitorRecorder::~MonitorRecorder() {
    stopping = true;
    // The flag is looked at between blocks, so this waits for the read in progress; the connection
    // may be freed only once the thread has left it.
    thread.join();
    pa_simple_free(static_cast<pa_simple*>(simple));
}

void MonitorRecorder::run() {
    int16_t buffer[kBlock];
    while (!stopping) {
        int error = 0;
        if (pa_simple_read(static_cast<pa_simple*>(simple), buffer, sizeof buffer, &error) < 0)
            return;
        // Taken before the lock, so that a query holding the mutex does not make the block look
        // later than it was.
        const auto now = Clock::now();
        int peak = 0;
        // Widened first, since the absolute value of -32768 does not fit an int16_t.
        for (int16_t s : buffer) peak = std::max(peak, std::abs(int(s)));
        // One lock for both vectors keeps them in step: block i owns the samples from i * kBlock
        // on.
        std::lock_guard lock(mutex);
        blocks.push_back({now, peak});
        samples.insert(samples.end(), std::begin(buffer), std::end(buffer));
    }
}

MonitorRecorder::Clock::time_point MonitorRecorder::firstSoundAfter(Clock::time_point from,
                                                                    int level) const {
    std::lock_guard lock(mutex);
    for (const Block& block : blocks)
        if (block.time > from && block.peak > level) return block.time;
    return {};
}

MonitorRecorder::Clock::time_point MonitorRecorder::lastSoundBetween(Clock::time_point from,
                                                                     Clock::time_point to,
                                                                     int level) const {
    std::lock_guard lock(mutex);
    for (auto it = blocks.rbegin(); it != blocks.rend(); ++it)
        if (it->time > from && it->time <= to && it->peak > level) return it->time;
    return {};
}

bool MonitorRecorder::waitForSound(Clock::time_point from, std::chrono::milliseconds timeout,
                                   int level) const {
    const auto deadline = Clock::now() + timeout;
    while (Clock::now() < deadline) {
        if (firstSoundAfter(from, level) != Clock::time_point{}) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

bool MonitorRecorder::quietFor(std::chrono::milliseconds span, int level) const {
    // With no blocks in the span, this counts as quiet.
    const Clock::time_point now = Clock::now();
    return lastSoundBetween(now - span, now, level) == Clock::time_point{};
}

void MonitorRecorder::waitUntilQuiet(std::chrono::milliseconds span,
                                     std::chrono::milliseconds timeout) const {
    const auto deadline = Clock::now() + timeout;
    while (!quietFor(span) && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

bool MonitorRecorder::soundBetween(Clock::time_point from, Clock::time_point to, int level) const {
    std::lock_guard lock(mutex);
    for (const Block& block : blocks)
        if (block.time > from && block.time <= to && block.peak > level) return true;
    return false;
}

std::vector<MonitorRecorder::Clock::time_point> MonitorRecorder::onsets(
    Clock::time_point from, Clock::time_point to) const {
    std::vector<Clock::time_point> found;
    Clock::time_point at = from;
    while (true) {
        const Clock::time_point sound = firstSoundAfter(at);
        if (sound == Clock::time_point{} || sound > to) break;
        // Sound at 500 ms is an onset if (400, 499] was quiet; the block at 502 ms then finds the
        // one at 500 and is not.
        if (lastSoundBetween(sound - std::chrono::milliseconds(100),
                             sound - std::chrono::milliseconds(1)) == Clock::time_point{})
            found.push_back(sound);
        at = sound + std::chrono::milliseconds(1);
    }
    return found;
}

MonitorRecorder::Recording MonitorRecorder::recordingBetween(Clock::time_point from,
                                                             Clock::time_point to) const {
    std::lock_guard lock(mutex);
    Recording recording;
    for (size_t i = 0; i < blocks.size(); ++i) {
        if (blocks[i].time <= from || blocks[i].time > to) continue;
        recording.blocks.push_back(blocks[i].time);
        // Block 3 starts at sample 3 * 96 = 288.
        const auto first = samples.begin() + std::ptrdiff_t(i * kBlock);
        recording.samples.insert(recording.samples.end(), first, first + kBlock);
    }
    return recording;
}
