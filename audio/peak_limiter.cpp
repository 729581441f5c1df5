// SPDX-License-Identifier: GPL-3.0-or-later
// The limiter's gain: the least of each frame's required gain, a linear attack ramp
// reaching every later required gain in time, and a linear release from the last gain.
// The required gains come block by block from an 8x polyphase interpolation of the mix.
#include "audio/peak_limiter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace audio::detail {

namespace {

constexpr int oversampling = 8;
// Interpolation taps around a frame pair: x[f-15] .. x[f+16].
constexpr int tapsBefore = 15;
constexpr int tapsAfter = 16;
constexpr int taps = tapsBefore + tapsAfter + 1;
// Frames detected together: a fixed count, so the compiler can vectorise over it.
constexpr std::size_t block = 16;
// Frames kept after release, for the interpolation of later frames.
constexpr std::uint64_t history = tapsBefore;
// A peak's gain is held this many frames either side, so the interpolation around it
// sees one gain and the output's peak between samples scales exactly with it.
constexpr std::uint64_t holdFrames = taps;

// The Kaiser-windowed sinc weights of the taps for the point `at` (0..1) of the way from
// a frame to the next, scaled to pass a constant unchanged.
std::array<double, taps> weightsAt(double at) {
    constexpr double beta = 6;
    constexpr double halfWidth = taps / 2.0;
    // The window's transition band lies above half the rate, so what lies just under it
    // counts in full: the interpolation may read a little high there, never low.
    constexpr double cutoff = 0.5;
    std::array<double, taps> weights {};
    double sum = 0;
    for (int k = -tapsBefore; k <= tapsAfter; ++k) {
        const double x = at - k;
        const double edge = x / halfWidth;
        const double sinc
            = x == 0 ? 1.0 : std::sin(2 * cutoff * std::numbers::pi * x) / (2 * cutoff * std::numbers::pi * x);
        const double window
            = std::cyl_bessel_i(0.0, beta * std::sqrt(std::max(0.0, 1 - edge * edge))) / std::cyl_bessel_i(0.0, beta);
        weights[k + tapsBefore] = sinc * window;
        sum += sinc * window;
    }
    for (double& w : weights)
        w /= sum;
    return weights;
}

// Per tap, its weight in each of the points 0/8 .. 7/8 of the way to the next frame (the
// point at 0 is the frame itself). Tap-major, so one frame's eight points are one short
// vector sum.
using Phases = std::array<std::array<float, oversampling>, taps>;

const Phases& phases() {
    static const Phases table = [] {
        Phases t {};
        for (int p = 0; p < oversampling; ++p) {
            const std::array<double, taps> weights = weightsAt(p / static_cast<double>(oversampling));
            for (int k = 0; k < taps; ++k)
                t[k][p] = static_cast<float>(weights[k]);
        }
        return t;
    }();
    return table;
}

// The points 1/8 apart may miss a crest by up to 1/16 of a sample: at most cos(pi/16)
// under it for a signal up to half the rate.
const float gridMargin = static_cast<float>(1.0 / std::cos(std::numbers::pi / (2 * oversampling)));
// Covers the interpolation's own error against a longer one, and 16-bit rounding.
constexpr float interpolationMargin = 1.01f;

// The most any interpolated point can exceed the loudest sample it is made from.
double interpolationGain() {
    double most = 1;
    for (int p = 0; p < oversampling; ++p) {
        double sum = 0;
        for (const auto& weights : phases())
            sum += std::abs(weights[p]);
        most = std::max(most, sum);
    }
    return most;
}

// How far the interpolation between two frames can stray from the straight line joining
// them: at most level * `ofLevel` + step * `ofStep` + bend * `ofBend`, where level is the
// louder frame, step the difference of the two and bend the largest second difference of
// the frames the taps read. For a smooth mix the bend is tiny and this bound is as good as
// the full interpolation, at a fraction of its cost.
struct Smoothness {
    float ofLevel = 0;
    float ofStep = 0;
    float ofBend = 0;
};

const Smoothness& smoothness() {
    static const Smoothness bound = [] {
        // x[k] - x[0] - k (x[1] - x[0]) is a sum of second differences, this many of them.
        const auto bends = [](int k) { return k >= 2 ? k * (k - 1) / 2.0 : k <= -1 ? -k * (1.0 - k) / 2 : 0.0; };
        double ofLevel = 0, ofStep = 0, ofBend = 0;
        constexpr int points = 512;
        for (int i = 0; i <= points; ++i) {
            const double at = i / static_cast<double>(points);
            const std::array<double, taps> weights = weightsAt(at);
            double sum = 0, moment = 0, bend = 0;
            for (int k = -tapsBefore; k <= tapsAfter; ++k) {
                const double straight = k == 0 ? 1 - at : k == 1 ? at : 0;
                const double off = weights[k + tapsBefore] - straight;
                sum += off;
                moment += k * off;
                bend += std::abs(off) * bends(k);
            }
            ofLevel = std::max(ofLevel, std::abs(sum));
            ofStep = std::max(ofStep, std::abs(moment));
            ofBend = std::max(ofBend, bend);
        }
        // With room for the points between those tried and for the float sums.
        return Smoothness {static_cast<float>(ofLevel * 1.1 + 1e-6), static_cast<float>(ofStep * 1.1 + 1e-6),
                           static_cast<float>(ofBend * 1.1)};
    }();
    return bound;
}

}  // namespace

PeakLimiter::PeakLimiter(int channels, int rate, double ceilingDb)
    : channels_(channels), lookahead_(std::max<std::size_t>(static_cast<std::size_t>(rate) / 200, holdFrames)),  // 5 ms
      attackStep_(1.0f / static_cast<float>(lookahead_ + 1)),
      releaseStep_(1.0f / (static_cast<float>(rate) / 10)),  // 100 ms from silence to unity
      ceiling_(static_cast<float>(std::pow(10.0, ceilingDb / 20))),
      // With a little room for the float sums' rounding, so a skipped block is one the
      // full detection would have passed as well.
      quietLevel_(static_cast<float>(ceiling_ / (interpolationGain() * gridMargin * interpolationMargin * 1.0001))),
      window_((block + taps - 1)) { }

float PeakLimiter::sample(std::uint64_t frame, int channel) const {
    if (frame < base_ || frame >= queued_) return 0.0f;
    return samples_[(frame - base_) * channels_ + channel];
}

void PeakLimiter::push(const float* samples, std::size_t frames) {
    samples_.insert(samples_.end(), samples, samples + frames * channels_);
    required_.resize(required_.size() + frames, 1.0f);
    const std::uint64_t from = queued_;
    queued_ += frames;
    if (heldUntil_ > from) {
        const float gain = heldGain_;
        heldGain_ = 1.0f;
        hold(from, heldUntil_, gain);
    }
    detect();
}

void PeakLimiter::finish() {
    finished_ = true;
    detect();
}

void PeakLimiter::hold(std::uint64_t from, std::uint64_t to, float gain) {
    const std::uint64_t end = std::min(to, queued_);
    for (std::uint64_t f = std::max(from, released_); f < end; ++f)
        required_[f - base_] = std::min(required_[f - base_], gain);
    if (to > queued_) {
        heldGain_ = heldUntil_ > queued_ ? std::min(heldGain_, gain) : gain;
        heldUntil_ = std::max(heldUntil_, to);
    }
}

void PeakLimiter::blockPeaks(std::uint64_t first, float* peaks) {
    const auto& table = phases();
    // Before frame 0 the start wraps to far past the end, where sample() reads silence.
    const std::uint64_t start = first - tapsBefore;
    const bool inside = first >= base_ + tapsBefore && first + block + tapsAfter <= queued_;
    for (int c = 0; c < channels_; ++c) {
        float* w = window_.data();
        if (inside) {
            const float* in = &samples_[(start - base_) * channels_ + c];
            for (std::size_t j = 0; j < window_.size(); ++j)
                w[j] = in[j * channels_];
        } else {
            for (std::size_t j = 0; j < window_.size(); ++j)
                w[j] = sample(start + j, c);
        }
        for (std::size_t i = 0; i < block; ++i) {
            std::array<float, oversampling> point {};
            for (int k = 0; k < taps; ++k) {
                const float x = w[i + k];
                for (int p = 0; p < oversampling; ++p)
                    point[p] += table[k][p] * x;
            }
            float highest = peaks[i];
            for (const float v : point)
                highest = std::max(highest, std::abs(v));
            peaks[i] = highest;
        }
    }
}

PeakLimiter::SmoothBound PeakLimiter::smoothBound(std::uint64_t first) const {
    const auto ch = static_cast<std::size_t>(channels_);
    const float* frames = &samples_[(first - base_) * ch];
    // Each frame of the block and the one after it.
    float level = 0, step = 0, bend = 0;
    for (std::size_t i = 0; i < (block + 1) * ch; ++i)
        level = std::max(level, std::abs(frames[i]));
    for (std::size_t i = 0; i < block * ch; ++i)
        step = std::max(step, std::abs(frames[i + ch] - frames[i]));
    // Every second difference the taps of the block's frames read.
    const std::ptrdiff_t from = -static_cast<std::ptrdiff_t>((tapsBefore - 1) * ch);
    const auto to = static_cast<std::ptrdiff_t>((block - 1 + tapsAfter - 1) * ch);
    float around = level;
    for (std::ptrdiff_t i = from; i < to; ++i) {
        bend = std::max(bend,
                        std::abs(frames[i + static_cast<std::ptrdiff_t>(ch)] - 2 * frames[i]
                                 + frames[i - static_cast<std::ptrdiff_t>(ch)]));
        around = std::max(around, std::abs(frames[i]));
    }
    const Smoothness& s = smoothness();
    return {level * (1 + s.ofLevel) + step * s.ofStep + bend * s.ofBend, level, std::max(around, std::abs(frames[to]))};
}

void PeakLimiter::detect() {
    while (detected_ < queued_ && (finished_ || detected_ + block + tapsAfter <= queued_)) {
        const std::uint64_t first = detected_;
        const std::size_t frames = static_cast<std::size_t>(std::min<std::uint64_t>(block, queued_ - first));
        detected_ += frames;
        const bool inside = first >= base_ + tapsBefore && first + block + tapsAfter <= queued_;
        float highest = 0;
        bool smooth = false;
        if (inside) {
            // Most blocks of a mix are quiet, or smooth enough that the bound on the way
            // between frames is as close as the full interpolation would come.
            const SmoothBound bound = smoothBound(first);
            if (bound.loudest <= quietLevel_) continue;
            highest = bound.highest;
            smooth = highest <= ceiling_ / interpolationMargin || highest <= bound.level * gridMargin;
        }
        if (!smooth) {
            std::array<float, block> peaks {};
            blockPeaks(first, peaks.data());
            const float interpolated
                = *std::max_element(peaks.begin(), peaks.begin() + static_cast<std::ptrdiff_t>(frames)) * gridMargin;
            highest = inside ? std::min(highest, interpolated) : interpolated;
        }
        highest *= interpolationMargin;
        if (highest > ceiling_)
            hold(first >= holdFrames ? first - holdFrames : 0, first + frames + holdFrames, ceiling_ / highest);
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
