#include "export/SampleRateConverter.h"

#include <soxr.h>

#include <cmath>

namespace {

// What drain() asks of libsoxr at a time; it returns less once the end is reached.
constexpr size_t kDrainBlock = 4096;

}  // namespace

SampleRateConverter::SampleRateConverter(int inputRate, int outputRate)
    : ratio(double(outputRate) / double(inputRate)) {
    const soxr_io_spec_t io = soxr_io_spec(SOXR_INT16_I, SOXR_FLOAT32_I);
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
    // One thread: the encoder needs the other core more than the resampler, which takes
    // 1/4000 of the audio's length on one.
    const soxr_runtime_spec_t runtime = soxr_runtime_spec(1);
    soxr_error_t error = nullptr;
    resampler = soxr_create(inputRate, outputRate, 1, &error, &io, &quality, &runtime);
    if (error) {
        failure = QString::fromUtf8(error);
        soxr_delete(resampler);
        resampler = nullptr;
    }
}

SampleRateConverter::~SampleRateConverter() {
    if (resampler) soxr_delete(resampler);
}

std::span<const float> SampleRateConverter::convert(const int16_t* samples, size_t count) {
    output.clear();
    if (!resampler || count == 0) return {};
    // Room for all of it, so libsoxr takes the whole input in one call or a few.
    output.resize(size_t(std::ceil(double(count) * ratio)) + 64);
    size_t taken = 0;
    size_t produced = 0;
    while (taken < count) {
        if (produced == output.size()) output.resize(output.size() * 2);
        size_t used = 0;
        size_t made = 0;
        if (soxr_error_t error =
                soxr_process(resampler, samples + taken, count - taken, &used,
                             output.data() + produced, output.size() - produced, &made)) {
            failure = QString::fromUtf8(error);
            break;
        }
        taken += used;
        produced += made;
        if (used == 0 && made == 0) break;  // nothing moved: libsoxr wants nothing more now
    }
    output.resize(produced);
    return output;
}

std::span<const float> SampleRateConverter::drain() {
    output.clear();
    if (!resampler) return {};
    size_t produced = 0;
    while (true) {
        output.resize(produced + kDrainBlock);
        size_t made = 0;
        // No input: the end of the stream, and libsoxr gives out what its filter still holds.
        if (soxr_error_t error = soxr_process(resampler, nullptr, 0, nullptr,
                                              output.data() + produced, kDrainBlock, &made)) {
            failure = QString::fromUtf8(error);
            break;
        }
        produced += made;
        if (made < kDrainBlock) break;
    }
    output.resize(produced);
    return output;
}
