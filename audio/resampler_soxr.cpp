// SPDX-License-Identifier: GPL-3.0-or-later
// The sample-rate converter on libsoxr.
#include "audio/resampler.h"

#include <soxr.h>

#include <algorithm>
#include <cmath>

namespace audio::detail {

// Wraps one soxr converter for interleaved floats, used both for streaming and for whole signals.
// The constructor creates it, process feeds or drains it, and reset readies it for a new signal at
// the same rates. If creation fails the handle stays null and process returns zero counts, so a
// loop around it must check valid() to end.
struct Resampler::State {
    soxr_t soxr = nullptr;
    double inRate;
    double outRate;
    int channels;
};

namespace {

soxr_t create(double inRate, double outRate, int channels) {
    soxr_error_t error = nullptr;
    const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
    const soxr_runtime_spec_t runtime = soxr_runtime_spec(1);
    soxr_t s = soxr_create(inRate, outRate, static_cast<unsigned>(channels), &error, &io, &quality, &runtime);
    return error ? nullptr : s;
}

}  // namespace

Resampler::Resampler(double inRate, double outRate, int channels) : state_(std::make_unique<State>()) {
    state_->inRate = inRate;
    state_->outRate = outRate;
    state_->channels = channels;
    state_->soxr = create(inRate, outRate, channels);
}

Resampler::~Resampler() {
    if (state_->soxr) soxr_delete(state_->soxr);
}

bool Resampler::valid() const { return state_->soxr != nullptr; }

Resampler::Result Resampler::process(const float* in, std::size_t inFrames, float* out, std::size_t outFrames) {
    Result result;
    if (!state_->soxr) return result;
    // A null input tells soxr that the signal is over, so it gives out what its filter still
    // holds. Both counts are in frames, not samples.
    soxr_process(state_->soxr, in, in ? inFrames : 0, &result.consumed, out, outFrames, &result.produced);
    return result;
}

void Resampler::reset() {
    if (state_->soxr) soxr_clear(state_->soxr);
}

std::vector<float> resampleAll(const float* in, std::size_t frames, int channels, double inRate, double outRate) {
    // For example, 1000 frames from 44100 to 48000 give 1088.44, rounded to 1088.
    const auto target = static_cast<std::size_t>(std::llround(static_cast<double>(frames) * outRate / inRate));
    std::vector<float> out(target * static_cast<std::size_t>(channels), 0.0f);
    Resampler resampler(inRate, outRate, channels);
    constexpr std::size_t block = 1 << 16;
    std::size_t readAt = 0;
    std::size_t written = 0;
    // Feed input in large blocks, then drain; stop once the target length is reached.
    while (written < target) {
        const bool ended = readAt >= frames;
        const std::size_t inCount = ended ? 0 : std::min(block, frames - readAt);
        const auto r = resampler.process(ended ? nullptr : in + readAt * channels, inCount,
                                         out.data() + written * channels, target - written);
        readAt += r.consumed;
        written += r.produced;
        if (ended && r.produced == 0) break;
        // Without a converter nothing is ever consumed, so readAt would never reach the end and
        // the loop would spin.
        if (!resampler.valid()) break;
    }
    return out;  // any shortfall stays silent
}

}  // namespace audio::detail
