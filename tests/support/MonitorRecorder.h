#pragma once

#include <pulse/error.h>
#include <pulse/simple.h>

#include <QString>
#include <atomic>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

/// Records what the sound server plays, from the default sink's monitor, in 5 ms blocks
/// stamped with the monotonic clock, so tests can tell when sound arrived and when it stopped.
class MonitorRecorder {
public:
    struct Block {
        double endMs;  // monotonic time the block's last sample was read
        int peak;      // largest absolute sample value in the block
    };

    ~MonitorRecorder() { stop(); }

    /// Starts recording; false with error() set when the server cannot be reached.
    bool start() {
        const pa_sample_spec spec{PA_SAMPLE_S16LE, 48000, 1};
        pa_buffer_attr attr{};
        attr.maxlength = uint32_t(-1);
        attr.fragsize = blockSamples * sizeof(int16_t);
        int code = 0;
        stream = pa_simple_new(nullptr, "parlevo-test-monitor", PA_STREAM_RECORD,
                               "@DEFAULT_MONITOR@", "monitor", &spec, nullptr, &attr, &code);
        if (!stream) {
            lastError = QString::fromUtf8(pa_strerror(code));
            return false;
        }
        running = true;
        reader = std::thread([this] { readLoop(); });
        return true;
    }

    void stop() {
        running = false;
        if (reader.joinable()) reader.join();
        if (stream) pa_simple_free(stream);
        stream = nullptr;
    }

    QString error() const { return lastError; }

    static double nowMs() {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
    }

    /// The end time of the first block after fromMs whose peak exceeds threshold.
    std::optional<double> firstLoudAfter(double fromMs, int threshold = 300) const {
        std::lock_guard lock(mutex);
        for (const Block& block : blocks)
            if (block.endMs > fromMs && block.peak > threshold) return block.endMs;
        return std::nullopt;
    }

    /// The end time of the last loud block, if any.
    std::optional<double> lastLoud(int threshold = 300) const {
        std::lock_guard lock(mutex);
        for (auto it = blocks.rbegin(); it != blocks.rend(); ++it)
            if (it->peak > threshold) return it->endMs;
        return std::nullopt;
    }

    /// True when every block recorded between the two times is quiet (and some were recorded).
    bool quietBetween(double fromMs, double toMs, int threshold = 300) const {
        std::lock_guard lock(mutex);
        int seen = 0;
        for (const Block& block : blocks) {
            if (block.endMs <= fromMs || block.endMs > toMs) continue;
            ++seen;
            if (block.peak > threshold) return false;
        }
        return seen > 0;
    }

private:
    static constexpr size_t blockSamples = 240;  // 5 ms at 48 kHz

    void readLoop() {
        int16_t samples[blockSamples];
        while (running) {
            int code = 0;
            if (pa_simple_read(stream, samples, sizeof samples, &code) < 0) break;
            int peak = 0;
            for (int16_t sample : samples) peak = std::max(peak, std::abs(int(sample)));
            std::lock_guard lock(mutex);
            blocks.push_back({nowMs(), peak});
        }
    }

    pa_simple* stream = nullptr;
    std::thread reader;
    std::atomic<bool> running{false};
    mutable std::mutex mutex;
    std::vector<Block> blocks;
    QString lastError;
};
