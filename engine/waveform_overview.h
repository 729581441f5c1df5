// SPDX-License-Identifier: GPL-3.0-or-later
// A source's outline for drawing: the lowest and highest sample of each of a fixed number
// of equal stretches ("columns"), first sampled so a long file shows at once, then read
// exactly, column by column.
#pragma once

#include "audio/audio.h"

#include <atomic>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <vector>

namespace engine {

struct WaveformOverview {
    double seconds = 0;            // the source's length
    std::vector<float> low, high;  // per column, over every channel; both 0 in silence
    // Columns [0, exactColumns) hold every frame of their stretch; the others a sample of it.
    std::size_t exactColumns = 0;
    bool complete() const { return !low.empty() && exactColumns == low.size(); }
};

class WaveformReader {
public:
    // Opens `path` to outline it in `columns` columns; null when it cannot be decoded
    // (audio::lastError() tells why) or holds no frame.
    static std::unique_ptr<WaveformReader> open(const std::filesystem::path& path, std::size_t columns);
    ~WaveformReader();
    WaveformReader(const WaveformReader&) = delete;
    WaveformReader& operator=(const WaveformReader&) = delete;

    // Fills the columns not read exactly from a stretch of up to `frames` frames at the
    // start of every `step`th one, which also stands for the `step` - 1 after it: seeks, so
    // even an hour of MP3 outlines in a fraction of a second. Stops early when `stop`
    // turns true.
    void sampleColumns(std::size_t frames, std::size_t step, const std::atomic<bool>& stop);
    // Reads on through the source for up to `frames` frames, making each column it passes
    // exact. True once the whole source is read; false on a stop, a read error or with
    // frames still to read.
    bool readExactly(std::size_t frames, const std::atomic<bool>& stop);
    const WaveformOverview& overview() const { return overview_; }

private:
    WaveformReader(audio::Handle stream, std::size_t columns);
    std::size_t columnOf(std::uint64_t frame) const;
    std::uint64_t firstFrameOf(std::size_t column) const;

    audio::Handle stream_;
    int channels_ = 1;
    std::uint64_t frames_ = 0;
    std::uint64_t readFrames_ = 0;  // frames the exact pass has read
    float low_ = 0, high_ = 0;      // the exact pass's column in progress
    std::vector<float> block_;
    WaveformOverview overview_;
};

}  // namespace engine
