// SPDX-License-Identifier: GPL-3.0-or-later
// Sample-rate conversion of interleaved float frames, streaming or all at once.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

namespace audio::detail {

// A streaming converter between two rates at a fixed channel count (high quality).
class Resampler {
public:
    Resampler(double inRate, double outRate, int channels);
    ~Resampler();
    Resampler(const Resampler&) = delete;
    Resampler& operator=(const Resampler&) = delete;

    struct Result {
        std::size_t consumed = 0;
        std::size_t produced = 0;
    };
    // Converts up to `inFrames` of `in` into at most `outFrames` of `out`. Pass a null
    // `in` once the input has ended to drain the tail; produced 0 then means drained.
    Result process(const float* in, std::size_t inFrames, float* out, std::size_t outFrames);
    // Forgets all buffered input, as after a seek.
    void reset();
    // False when the converter could not be created (process then yields nothing).
    bool valid() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

// Converts a whole signal in large blocks; the result has exactly
// round(frames * outRate / inRate) frames.
std::vector<float> resampleAll(const float* in, std::size_t frames, int channels, double inRate, double outRate);

}  // namespace audio::detail
