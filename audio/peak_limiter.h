// SPDX-License-Identifier: GPL-3.0-or-later
// A look-ahead peak limiter for the mix before its 16-bit conversion: it holds back a few
// milliseconds so the gain can ramp down before a peak arrives, and ramps back up after.
// Peaks are found between samples too (8x polyphase interpolation with a margin for what
// lies between its points), so the output's true peak stays at or under the ceiling.
// Wherever no peak over the ceiling lies within reach, the gain is exactly 1 and samples
// pass unchanged.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace audio::detail {

class PeakLimiter {
public:
    // `ceilingDb` in dB relative to full scale (e.g. -1.0).
    PeakLimiter(int channels, int rate, double ceilingDb);

    // Queues `frames` interleaved frames of the mix.
    void push(const float* samples, std::size_t frames);
    // No more frames will come: everything queued may be released.
    void finish();
    // Frames pull() may release now.
    std::size_t ready() const;
    // Frames queued and not yet released.
    std::size_t pending() const { return static_cast<std::size_t>(queued_ - released_); }
    // Writes the next `frames` (at most ready()) limited frames to `out`.
    void pull(float* out, std::size_t frames);

private:
    float sample(std::uint64_t frame, int channel) const;
    // The frames' required gains, as far as the samples around them are known.
    void detect();
    // Gathers the tap pairs of a block's frames, every channel, for pairPeak(); returns the
    // loudest of its frames.
    float pairTaps(std::uint64_t first);
    // The loudest interpolated point of the pairs [from, to) of points after each frame of
    // the block last gathered, over every channel (pairs 0 and 1: the 4x points; to 4: 8x).
    float pairPeak(std::size_t from, std::size_t to) const;
    // The loudest sample, first and second difference from each frame of a block on.
    struct BlockStats {
        float level = 0;  // its frames and the one after
        float step = 0;
        float bend = 0;
    };
    // Measures every block before block `until`; their frames and two more must be queued.
    void measureBlocks(std::uint64_t until);
    struct SmoothBound {
        float highest;  // no point between the block's frames is louder
        float level;    // the loudest of the block's frames and the one after
        float loudest;  // the loudest sample the taps read
    };
    // Bounds the points between the frames of a block whose taps and the blocks around are
    // all queued, from how smooth the mix is there.
    SmoothBound smoothBound(std::uint64_t first);
    // Lowers the required gain to `gain` for frames [from, to), queued or still to come.
    void hold(std::uint64_t from, std::uint64_t to, float gain);

    const int channels_;
    const std::size_t lookahead_;
    const float attackStep_;
    const float releaseStep_;
    const float ceiling_;
    const float quietLevel_;  // blocks whose every nearby sample is at most this need no gain
    // Frames from base_ on: a few already released (for interpolation) and the queued ones,
    // with the gain each needs (1 when nothing over the ceiling is near), which may reach
    // past the queued frames.
    std::vector<float> samples_;
    std::vector<float> required_;
    std::uint64_t base_ = 0;
    std::uint64_t released_ = 0;
    std::uint64_t queued_ = 0;
    std::uint64_t detected_ = 0;
    bool finished_ = false;
    float gain_ = 1.0f;
    std::vector<float> gains_;        // the frames pull() releases and their look-ahead
    std::vector<float> window_;       // one channel of a block and its taps, contiguous
    std::vector<float> sums_;         // each channel's tap pairs summed, pair-major
    std::vector<float> differences_;  // and their differences
    // The blocks from statsBase_ on, measured as far as detection has needed.
    std::vector<BlockStats> stats_;
    std::uint64_t statsBase_ = 0;
};

}  // namespace audio::detail
