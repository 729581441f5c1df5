// The limiter's gain: the least of each frame's required gain, a linear attack ramp
// reaching every later required gain in time, and a linear release from the last gain.
#include "audio/peak_limiter.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace audio::detail {

namespace {

// Interpolation taps around a frame pair: x[f-3] .. x[f+4].
constexpr int tapsBefore = 3;
constexpr int tapsAfter = 4;
constexpr int taps = tapsBefore + tapsAfter + 1;
// Frames kept after release, for the interpolation of later frames.
constexpr std::uint64_t history = tapsBefore;
// Headroom over the interpolation's error, about 0.1 dB.
constexpr float detectorMargin = 1.012f;

// Lanczos (a = 4) weights for the points at 1/4, 2/4 and 3/4 between two frames.
const std::array<std::array<float, taps>, 3>& phases() {
    static const auto table = [] {
        std::array<std::array<float, taps>, 3> t {};
        constexpr double pi = 3.14159265358979323846;
        const auto sinc = [&](double x) { return x == 0 ? 1.0 : std::sin(pi * x) / (pi * x); };
        for (int p = 0; p < 3; ++p) {
            const double at = (p + 1) / 4.0;
            for (int k = -tapsBefore; k <= tapsAfter; ++k) {
                const double x = at - k;
                t[p][k + tapsBefore] = static_cast<float>(std::abs(x) < 4 ? sinc(x) * sinc(x / 4) : 0);
            }
        }
        return t;
    }();
    return table;
}

// The most any interpolated point can exceed the loudest sample it is made from.
double interpolationGain() {
    double most = 1;
    for (const auto& weights : phases()) {
        double sum = 0;
        for (const float w : weights)
            sum += std::abs(w);
        most = std::max(most, sum);
    }
    return most;
}

}  // namespace

PeakLimiter::PeakLimiter(int channels, int rate, double ceilingDb)
    : channels_(channels), lookahead_(static_cast<std::size_t>(rate) / 200),  // 5 ms
      attackStep_(1.0f / static_cast<float>(lookahead_ + 1)),
      releaseStep_(1.0f / (static_cast<float>(rate) / 10)),  // 100 ms from silence to unity
      ceiling_(static_cast<float>(std::pow(10.0, ceilingDb / 20))),
      // With a little room for the float sums' rounding, so a skipped frame is one the
      // full detection would have passed as well.
      quietLevel_(static_cast<float>(ceiling_ / (interpolationGain() * detectorMargin * 1.0001))) { }

float PeakLimiter::sample(std::uint64_t frame, int channel) const {
    if (frame < base_ || frame >= queued_) return 0.0f;
    return samples_[(frame - base_) * channels_ + channel];
}

void PeakLimiter::push(const float* samples, std::size_t frames) {
    samples_.insert(samples_.end(), samples, samples + frames * channels_);
    required_.resize(required_.size() + frames, 1.0f);
    queued_ += frames;
    detect();
}

void PeakLimiter::finish() {
    finished_ = true;
    detect();
}

void PeakLimiter::detect() {
    const auto& table = phases();
    for (; detected_ < queued_ && (finished_ || detected_ + tapsAfter < queued_); ++detected_) {
        const std::uint64_t f = detected_;
        // Frames with all their taps queued read them straight from the queue.
        const bool inside = f >= base_ + tapsBefore && f + tapsAfter < queued_;
        const float* first = inside ? &samples_[(f - tapsBefore - base_) * channels_] : nullptr;
        // Where every sample the interpolation reads is quiet, no point between them can
        // reach the ceiling: the frame needs no gain, and most frames of a mix are such.
        if (inside) {
            float loudest = 0;
            for (std::size_t i = 0; i < taps * static_cast<std::size_t>(channels_); ++i)
                loudest = std::max(loudest, std::abs(first[i]));
            if (loudest <= quietLevel_) continue;
        }
        float peak = 0;
        for (int c = 0; c < channels_; ++c) {
            peak = std::max(peak, std::abs(sample(f, c)));
            std::array<float, taps> around;
            for (int k = -tapsBefore; k <= tapsAfter; ++k)  // wraps to far past the end before frame 0
                around[k + tapsBefore] = inside ? first[(k + tapsBefore) * channels_ + c] : sample(f + k, c);
            for (const auto& weights : table) {
                float v = 0;
                for (int k = 0; k < taps; ++k)
                    v += weights[k] * around[k];
                peak = std::max(peak, std::abs(v));
            }
        }
        peak *= detectorMargin;
        if (peak > ceiling_) required_[f - base_] = ceiling_ / peak;
    }
}

std::size_t PeakLimiter::ready() const {
    const std::uint64_t known = finished_ ? queued_ : (detected_ > lookahead_ ? detected_ - lookahead_ : 0);
    return known > released_ ? static_cast<std::size_t>(known - released_) : 0;
}

void PeakLimiter::pull(float* out, std::size_t frames) {
    // Backwards over the frames and their look-ahead: the lowest ramp towards a later need.
    const std::uint64_t end = std::min<std::uint64_t>(detected_, released_ + frames + lookahead_);
    attack_.assign(static_cast<std::size_t>(end - released_), 1.0f);
    float a = 1.0f;
    for (std::uint64_t f = end; f-- > released_;) {
        a = std::min(required_[f - base_], a + attackStep_);
        attack_[f - released_] = a;
    }
    for (std::size_t i = 0; i < frames; ++i) {
        const std::uint64_t f = released_ + i;
        gain_ = std::min({1.0f, attack_[i], gain_ + releaseStep_});
        const float* in = &samples_[(f - base_) * channels_];
        for (int c = 0; c < channels_; ++c)
            out[i * channels_ + c] = gain_ == 1.0f ? in[c] : in[c] * gain_;
    }
    released_ += frames;
    // Drop what no later interpolation needs.
    if (released_ > base_ + history + 4096) {
        const std::uint64_t drop = released_ - history - base_;
        samples_.erase(samples_.begin(), samples_.begin() + static_cast<std::ptrdiff_t>(drop * channels_));
        required_.erase(required_.begin(), required_.begin() + static_cast<std::ptrdiff_t>(drop));
        base_ += drop;
    }
}

}  // namespace audio::detail
