// SPDX-License-Identifier: GPL-3.0-or-later
// The limiter's gain: the least of each frame's required gain, a linear attack ramp
// reaching every later required gain in time, and a linear release from the last gain.
// The required gains come block by block from an 8x polyphase interpolation of the mix.
#include "audio/peak_limiter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <numeric>

namespace audio::detail {

namespace {

constexpr int oversampling = 8;
// The interpolation reads this many frames either side of a frame pair: x[f-47] .. x[f+48].
// Content near half the rate is only found in full by a long reconstruction: a shorter one
// reads noise and clipped drums up to 1 dB low against a longer reference.
constexpr int reach = 48;
constexpr int tapsBefore = reach - 1;
constexpr int tapsAfter = reach;
constexpr int taps = tapsBefore + tapsAfter + 1;
// Frames detected together: a fixed count, so the compiler can vectorise over it.
constexpr std::size_t block = 16;
// The blocks either side whose samples the taps of a block's frames read.
constexpr std::uint64_t blocksAround = (tapsAfter + block - 1) / block;
// Four floats, one vector register on any machine with vectors; the sums over the taps
// run on whole vectors of frames so that they stay in registers.
using Lanes = float __attribute__((vector_size(16)));
constexpr std::size_t lanes = 4;
constexpr std::size_t vectorsPerBlock = block / lanes;
static_assert(block % lanes == 0);

Lanes load(const float* from) {
    Lanes v;
    std::memcpy(&v, from, sizeof v);
    return v;
}

void store(float* to, Lanes v) { std::memcpy(to, &v, sizeof v); }

Lanes most(Lanes a, Lanes b) { return a > b ? a : b; }

Lanes magnitude(Lanes v) { return most(v, -v); }

// Frames past a block that must be queued before it is detected: its taps, the blocks
// around it, and the two frames the last one's second differences read.
constexpr std::uint64_t framesAhead = (blocksAround + 1) * block + 2;
// Frames kept after release, for the interpolation of later frames.
constexpr std::uint64_t history = tapsBefore;
// A peak's gain is held this many frames either side, so the interpolation around it
// sees one gain and the output's peak between samples scales exactly with it.
constexpr std::uint64_t holdFrames = taps;
// A frame's required gain is final once the block holding its last hold is detected.
constexpr std::size_t shortestLookahead = holdFrames + block;

// The Hann-windowed sinc weights of the taps for the point `at` (0..1) of the way from a
// frame to the next, scaled to pass a constant unchanged. At 0 the frame itself.
std::array<double, taps> weightsAt(double at) {
    std::array<double, taps> weights {};
    double sum = 0;
    for (int k = -tapsBefore; k <= tapsAfter; ++k) {
        const double x = at - k;
        const double sinc = x == 0 ? 1.0 : std::sin(std::numbers::pi * x) / (std::numbers::pi * x);
        const double window = 0.5 + 0.5 * std::cos(std::numbers::pi * x / reach);
        weights[k + tapsBefore] = sinc * window;
        sum += sinc * window;
    }
    for (double& w : weights)
        w /= sum;
    return weights;
}

// The points between two frames, in mirrored pairs: the point at p/8 weighs x[f+k] as the
// point at (8-p)/8 weighs x[f+1-k]. With u_j = x[f+j] + x[f+1-j] and v_j = x[f+j] - x[f+1-j]
// (j = 1 .. reach), the pair is E + O and E - O for E = sum even_j u_j and O = sum odd_j v_j,
// so the louder of the two is |E| + |O| at half the cost of two sums over every tap. The
// pairs 2/8 and 6/8, and 4/8 (its own mirror, no odd part) come first: they alone are the 4x
// interpolation.
struct PointPair {
    std::array<float, reach> even {};
    std::array<float, reach> odd {};
};
constexpr std::array<int, 4> pairOrder {2, 4, 1, 3};
constexpr std::size_t quarterPairs = 2;
using PointPairs = std::array<PointPair, pairOrder.size()>;

const PointPairs& pointPairs() {
    static const PointPairs table = [] {
        PointPairs t {};
        for (std::size_t r = 0; r < pairOrder.size(); ++r) {
            const std::array<double, taps> s = weightsAt(pairOrder[r] / static_cast<double>(oversampling));
            for (int j = 1; j <= reach; ++j) {
                const double after = s[tapsBefore + j], before = s[tapsBefore + 1 - j];
                t[r].even[j - 1] = static_cast<float>((after + before) / 2);
                t[r].odd[j - 1] = static_cast<float>((after - before) / 2);
            }
        }
        return t;
    }();
    return table;
}

// Points `spacing` apart may miss a crest by up to half of it: for a signal up to half the
// rate, the crest is at most 1 / cos(pi * spacing / 2) times the loudest point.
float gridMargin(int pointsPerFrame) {
    return static_cast<float>(1.0 / std::cos(std::numbers::pi / (2 * pointsPerFrame)));
}
// Covers what a longer reconstruction than this one finds near half the rate (measured
// against a Hann-windowed sinc of 64 frames either side at 16 points per frame on full-scale
// noise, clipped drums and square waves), and 16-bit rounding.
constexpr float interpolationMargin = 1.01f;

// The most any interpolated point can exceed the loudest sample it is made from.
double interpolationGain() {
    double most = 1;
    for (int p = 1; p < oversampling; ++p) {
        double sum = 0;
        for (const double w : weightsAt(p / static_cast<double>(oversampling)))
            sum += std::abs(w);
        most = std::max(most, sum);
    }
    return most;
}

// How far the interpolation between two frames can stray from the straight line joining
// them: at most loudest * `ofLevel` + step * `ofStep` + bend * `ofBend`, where loudest is
// the loudest sample the taps read, step their largest first difference and bend their
// largest second difference. The weights less the straight line's, summed twice (by parts),
// give these factors. For a smooth mix the bend is tiny and this bound is closer than the
// full interpolation, at a fraction of its cost.
struct Smoothness {
    float ofLevel = 0;
    float ofStep = 0;
    float ofBend = 0;
};

const Smoothness& smoothness() {
    static const Smoothness bound = [] {
        double ofLevel = 0, ofStep = 0, ofBend = 0;
        constexpr int points = 512;
        for (int i = 0; i <= points; ++i) {
            const double at = i / static_cast<double>(points);
            std::array<double, taps> off = weightsAt(at);
            off[tapsBefore] -= 1 - at;
            off[tapsBefore + 1] -= at;
            // sum off[k] x[k] = S[n] x[n] - sum_{k<n} S[k] (x[k+1] - x[k]) with S the running
            // sum of off, and once more for the first differences.
            std::partial_sum(off.begin(), off.end(), off.begin());
            ofLevel = std::max(ofLevel, std::abs(off[taps - 1]));
            std::partial_sum(off.begin(), off.end() - 1, off.begin());
            ofStep = std::max(ofStep, std::abs(off[taps - 2]));
            double bend = 0;
            for (int k = 0; k < taps - 2; ++k)
                bend += std::abs(off[k]);
            ofBend = std::max(ofBend, bend);
        }
        // With room for the points between those tried and for the float sums.
        return Smoothness {static_cast<float>(ofLevel * 1.1 + 1e-6), static_cast<float>(ofStep * 1.1 + 1e-6),
                           static_cast<float>(ofBend * 1.1 + 1e-6)};
    }();
    return bound;
}

}  // namespace

PeakLimiter::PeakLimiter(int channels, int rate, double ceilingDb)
    : channels_(channels),
      lookahead_(std::max<std::size_t>(static_cast<std::size_t>(rate) / 200, shortestLookahead)),  // 5 ms
      attackStep_(1.0f / static_cast<float>(lookahead_ + 1)),
      releaseStep_(1.0f / (static_cast<float>(rate) / 10)),  // 100 ms from silence to unity
      ceiling_(static_cast<float>(std::pow(10.0, ceilingDb / 20))),
      // With a little room for the float sums' rounding, so a skipped block is one the
      // full detection would have passed as well.
      quietLevel_(static_cast<float>(
          ceiling_ / (interpolationGain() * gridMargin(oversampling) * interpolationMargin * 1.0001))),
      window_(block + taps - 1), sums_(static_cast<std::size_t>(channels) * reach * block), differences_(sums_.size()) {
}

float PeakLimiter::sample(std::uint64_t frame, int channel) const {
    if (frame < base_ || frame >= queued_) return 0.0f;
    return samples_[(frame - base_) * channels_ + channel];
}

void PeakLimiter::push(const float* samples, std::size_t frames) {
    samples_.insert(samples_.end(), samples, samples + frames * channels_);
    queued_ += frames;
    // Holds may already reach past the frames queued before.
    required_.resize(std::max(required_.size(), static_cast<std::size_t>(queued_ - base_)), 1.0f);
    detect();
}

void PeakLimiter::finish() {
    finished_ = true;
    detect();
}

void PeakLimiter::hold(std::uint64_t from, std::uint64_t to, float gain) {
    if (to - base_ > required_.size()) required_.resize(static_cast<std::size_t>(to - base_), 1.0f);
    for (std::uint64_t f = std::max(from, released_); f < to; ++f)
        required_[f - base_] = std::min(required_[f - base_], gain);
}

float PeakLimiter::pairTaps(std::uint64_t first) {
    // Before frame 0 the start wraps to far past the end, where sample() reads silence.
    const std::uint64_t start = first - tapsBefore;
    const bool inside = first >= base_ + tapsBefore && first + block + tapsAfter <= queued_;
    float loudest = 0;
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
        for (std::size_t i = 0; i < block; ++i)
            loudest = std::max(loudest, std::abs(w[i + tapsBefore]));
        // u and v of every tap pair for every frame of the block, four frames to a vector.
        float* sums = &sums_[static_cast<std::size_t>(c) * reach * block];
        float* differences = &differences_[static_cast<std::size_t>(c) * reach * block];
        for (std::size_t j = 0; j < reach; ++j) {
            const float* after = w + tapsBefore + j + 1;
            const float* before = w + tapsBefore - j;
#pragma GCC unroll 4
            for (std::size_t q = 0; q < vectorsPerBlock; ++q) {
                const Lanes x = load(after + q * lanes), y = load(before + q * lanes);
                store(&sums[j * block + q * lanes], x + y);
                store(&differences[j * block + q * lanes], x - y);
            }
        }
    }
    return loudest;
}

float PeakLimiter::pairPeak(std::size_t from, std::size_t to) const {
    const PointPairs& table = pointPairs();
    float highest = 0;
    for (int c = 0; c < channels_; ++c) {
        const float* sums = &sums_[static_cast<std::size_t>(c) * reach * block];
        const float* differences = &differences_[static_cast<std::size_t>(c) * reach * block];
        for (std::size_t r = from; r < to; ++r) {
            // Each sum over the taps for the whole block at once, in registers.
            std::array<Lanes, vectorsPerBlock> even {};
            std::array<Lanes, vectorsPerBlock> odd {};
            for (std::size_t j = 0; j < reach; ++j) {
                const float e = table[r].even[j];
#pragma GCC unroll 4
                for (std::size_t q = 0; q < vectorsPerBlock; ++q)
                    even[q] += e * load(&sums[j * block + q * lanes]);
            }
            if (pairOrder[r] * 2 != oversampling) {
                for (std::size_t j = 0; j < reach; ++j) {
                    const float o = table[r].odd[j];
#pragma GCC unroll 4
                    for (std::size_t q = 0; q < vectorsPerBlock; ++q)
                        odd[q] += o * load(&differences[j * block + q * lanes]);
                }
            }
            for (std::size_t q = 0; q < vectorsPerBlock; ++q)
                for (std::size_t l = 0; l < lanes; ++l)
                    highest = std::max(highest, std::abs(even[q][l]) + std::abs(odd[q][l]));
        }
    }
    return highest;
}

void PeakLimiter::measureBlocks(std::uint64_t until) {
    const auto ch = static_cast<std::size_t>(channels_);
    for (std::uint64_t b = statsBase_ + stats_.size(); b < until; ++b) {
        const float* frames = &samples_[(b * block - base_) * ch];
        Lanes level {}, step {}, bend {};
        for (std::size_t i = 0; i < block * ch; i += lanes) {
            const Lanes x = load(frames + i), next = load(frames + i + ch), after = load(frames + i + 2 * ch);
            level = most(level, magnitude(x));
            step = most(step, magnitude(next - x));
            bend = most(bend, magnitude(after - 2 * next + x));
        }
        BlockStats s;
        for (std::size_t l = 0; l < lanes; ++l) {
            s.level = std::max(s.level, level[l]);
            s.step = std::max(s.step, step[l]);
            s.bend = std::max(s.bend, bend[l]);
        }
        for (std::size_t c = 0; c < ch; ++c)  // and the frame after the block
            s.level = std::max(s.level, std::abs(frames[block * ch + c]));
        stats_.push_back(s);
    }
}

PeakLimiter::SmoothBound PeakLimiter::smoothBound(std::uint64_t first) {
    const std::uint64_t b = first / block;
    measureBlocks(b + blocksAround + 1);
    // The blocks around hold every sample, first and second difference the taps read.
    BlockStats around;
    for (std::uint64_t i = b - blocksAround; i <= b + blocksAround; ++i) {
        const BlockStats& s = stats_[i - statsBase_];
        around.level = std::max(around.level, s.level);
        around.step = std::max(around.step, s.step);
        around.bend = std::max(around.bend, s.bend);
    }
    const float level = stats_[b - statsBase_].level;
    const Smoothness& s = smoothness();
    return {level + around.level * s.ofLevel + around.step * s.ofStep + around.bend * s.ofBend, level, around.level};
}

void PeakLimiter::detect() {
    const float margin4 = gridMargin(oversampling / 2);
    const float margin8 = gridMargin(oversampling);
    while (detected_ < queued_ && (finished_ || detected_ + framesAhead <= queued_)) {
        const std::uint64_t first = detected_;
        const std::size_t frames = static_cast<std::size_t>(std::min<std::uint64_t>(block, queued_ - first));
        detected_ += frames;
        // Blocks start at multiples of the block size; the last may be shorter.
        const bool inside = first >= base_ + blocksAround * block && first + framesAhead <= queued_;
        // The block's highest point is at most `highest`; each step below tightens the bound
        // until it is either clear of the ceiling or as tight as the 8x interpolation makes it.
        float highest = std::numeric_limits<float>::infinity();
        float level = 0;
        if (inside) {
            // Most blocks of a mix are quiet, or smooth enough that the bound on the way
            // between frames is as close as the full interpolation would come.
            const SmoothBound bound = smoothBound(first);
            if (bound.loudest <= quietLevel_) continue;
            highest = bound.highest;
            level = bound.level;
        }
        const auto settled = [&] { return highest * interpolationMargin <= ceiling_ || highest <= level * margin8; };
        if (!settled()) {
            // A 4x interpolation and what may lie between its points, then the 8x one.
            // Samples past the block's end read as silence: its last frames count only
            // what is queued.
            const float frames = pairTaps(first);
            float points = std::max(frames, pairPeak(0, quarterPairs));
            highest = std::min(highest, points * margin4);
            if (!settled()) {
                points = std::max(points, pairPeak(quarterPairs, pairOrder.size()));
                highest = std::min(highest, points * margin8);
            }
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
    const std::size_t n
        = static_cast<std::size_t>(std::min<std::uint64_t>(detected_, released_ + frames + lookahead_) - released_);
    const float* required = &required_[released_ - base_];
    gains_.resize(n);
    // Each frame's attack: the lowest ramp towards a later need, min over later g of
    // required[g] + (g - i) * step, and unity past the look-ahead. As a running minimum of
    // required[g] + g * step from the end it has no chain of additions, so it runs at the
    // speed of the minimum; in double, so unity comes out as exactly 1 once rounded to float.
    const double attackStep = attackStep_, releaseStep = releaseStep_;
    double least = 1.0 + static_cast<double>(n) * attackStep;
    for (std::size_t i = n; i-- > 0;) {
        const double at = static_cast<double>(i);
        least = std::min(least, required[i] + at * attackStep);
        gains_[i] = static_cast<float>(least - at * attackStep);
    }
    // Then each frame's gain: unity, the attack, or the release rising from an earlier gain,
    // min over earlier h of attack[h] + (i - h) * release, the same way forwards.
    least = gain_ + releaseStep;
    for (std::size_t i = 0; i < frames; ++i) {
        const double at = static_cast<double>(i);
        least = std::min(least, gains_[i] - at * releaseStep);
        gains_[i] = static_cast<float>(std::min(1.0, least + at * releaseStep));
    }
    if (frames > 0) gain_ = gains_[frames - 1];
    // A sample times 1 is that sample: where no gain is needed the mix passes unchanged.
    const float* in = &samples_[(released_ - base_) * channels_];
    const auto ch = static_cast<std::size_t>(channels_);
    for (std::size_t i = 0; i < frames; ++i)
        for (std::size_t c = 0; c < ch; ++c)
            out[i * ch + c] = in[i * ch + c] * gains_[i];
    released_ += frames;
    // Drop what no later interpolation needs.
    if (released_ > base_ + history + 4096) {
        const std::uint64_t drop = released_ - history - base_;
        samples_.erase(samples_.begin(), samples_.begin() + static_cast<std::ptrdiff_t>(drop * channels_));
        required_.erase(required_.begin(), required_.begin() + static_cast<std::ptrdiff_t>(drop));
        base_ += drop;
        // Blocks that start before the kept frames are read no more.
        const std::uint64_t keep = (base_ + block - 1) / block;
        if (keep > statsBase_) {
            const std::uint64_t gone = std::min<std::uint64_t>(keep - statsBase_, stats_.size());
            stats_.erase(stats_.begin(), stats_.begin() + static_cast<std::ptrdiff_t>(gone));
            statsBase_ = keep;
        }
    }
}

}  // namespace audio::detail
