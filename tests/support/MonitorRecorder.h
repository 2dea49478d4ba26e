#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

/// Records the default sink's monitor through the real sound server, in 2 ms blocks each
/// stamped with the monotonic time it arrived, to see when sound really reaches the server.
class MonitorRecorder {
public:
    using Clock = std::chrono::steady_clock;
    struct Block {
        Clock::time_point time;
        int peak;  // largest absolute sample in the block
    };

    MonitorRecorder();  // starts recording; throws std::runtime_error if it cannot
    ~MonitorRecorder();

    /// A started recorder, or null with *why saying what stopped it (no sound server).
    static std::unique_ptr<MonitorRecorder> start(std::string* why);

    /// The first block after `from` louder than level, or Clock::time_point{}.
    Clock::time_point firstSoundAfter(Clock::time_point from, int level = 300) const;
    /// The last block louder than level in (from, to], or Clock::time_point{}.
    Clock::time_point lastSoundBetween(Clock::time_point from, Clock::time_point to,
                                       int level = 300) const;
    /// Waits up to timeout for a block after `from` louder than level.
    bool waitForSound(Clock::time_point from, std::chrono::milliseconds timeout,
                      int level = 300) const;
    bool soundBetween(Clock::time_point from, Clock::time_point to, int level = 300) const;
    /// True when nothing louder than level arrived in the last span.
    bool quietFor(std::chrono::milliseconds span, int level = 300) const;
    /// Waits, up to timeout, until the monitor has been quiet for span, so that a measurement
    /// starts from silence.
    void waitUntilQuiet(std::chrono::milliseconds span = std::chrono::milliseconds(250),
                        std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;
    /// The moments sound starts after at least 100 ms of quiet, in [from, to]: where each of a
    /// few words spoken with pauses between them is first heard.
    std::vector<Clock::time_point> onsets(Clock::time_point from, Clock::time_point to) const;

    /// The samples recorded, at sampleRate, and when each 2 ms block of them arrived.
    static constexpr int sampleRate = 48000;
    static constexpr int blockSamples = sampleRate / 500;
    struct Recording {
        std::vector<int16_t> samples;           // blockSamples for each block, in order
        std::vector<Clock::time_point> blocks;  // each block's arrival
    };
    /// The blocks that arrived in (from, to], samples and all.
    Recording recordingBetween(Clock::time_point from, Clock::time_point to) const;

private:
    void run();

    void* simple = nullptr;
    std::atomic<bool> stopping{false};
    mutable std::mutex mutex;
    std::vector<Block> blocks;
    std::vector<int16_t> samples;  // of every block, in order
    std::thread thread;
};
