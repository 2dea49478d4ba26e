#pragma once

#include <QString>
#include <cstdint>
#include <span>
#include <vector>

struct soxr;

/// Converts 16-bit mono audio from one sample rate to another as it streams through (libsoxr,
/// high quality), so audio of any length takes the same small amount of memory. The output is
/// float, -1 … 1, so the converted audio is rounded only once, by the encoder.
class SampleRateConverter {
public:
    SampleRateConverter(int inputRate, int outputRate);
    ~SampleRateConverter();

    /// Empty when the converter is ready; otherwise libsoxr's reason.
    QString error() const { return failure; }

    /// The converted audio for the next count samples (some of it may come with later calls).
    /// Valid until the next call.
    std::span<const float> convert(const int16_t* samples, size_t count);
    /// Once the input has ended: the rest of the converted audio. Valid until the next call.
    std::span<const float> drain();

    SampleRateConverter(const SampleRateConverter&) = delete;
    SampleRateConverter& operator=(const SampleRateConverter&) = delete;

private:
    soxr* resampler = nullptr;
    double ratio;
    QString failure;
    std::vector<float> output;
};
