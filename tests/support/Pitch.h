/*
 * Estimates the pitch of a recording by comparing each loud enough frame with later copies of
 * itself and taking the median of the best matches.
 */
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

/// The median fundamental frequency (Hz) of the voiced 40 ms frames of samples, by
/// normalised autocorrelation over 60–400 Hz; 0 without voiced frames.
inline double medianF0(const std::vector<int16_t>& samples, int sampleRate) {
    const size_t frame = size_t(sampleRate) * 40 / 1000;
    // At 48000 Hz the lags run from 120 to 800 samples.
    const size_t minLag = size_t(sampleRate / 400), maxLag = size_t(sampleRate / 60);
    std::vector<double> found;
    // Frames overlap by half. The extra maxLag samples are needed because the shifted copy reads
    // that far past the frame.
    for (size_t start = 0; start + frame + maxLag <= samples.size(); start += frame / 2) {
        const auto at = [&](size_t i) { return double(samples[start + i]); };
        double energy = 0;
        for (size_t i = 0; i < frame; ++i) energy += at(i) * at(i);
        if (std::sqrt(energy / double(frame)) < 1000) continue;  // silence or a quiet consonant
        double best = 0;
        size_t bestLag = 0;
        for (size_t lag = minLag; lag <= maxLag; ++lag) {
            double product = 0, shifted = 0;
            for (size_t i = 0; i < frame; ++i) {
                product += at(i) * at(i + lag);
                shifted += at(i + lag) * at(i + lag);
            }
            // The 1 avoids a division by zero when the shifted copy is silent.
            const double r = product / std::sqrt(energy * shifted + 1);
            if (r > best) {
                best = r;
                bestLag = lag;
            }
        }
        // A best lag of 480 samples at 48000 Hz gives 100 Hz.
        if (best > 0.6) found.push_back(double(sampleRate) / double(bestLag));
    }
    if (found.empty()) return 0;
    std::nth_element(found.begin(), found.begin() + std::ptrdiff_t(found.size() / 2), found.end());
    return found[found.size() / 2];
}
