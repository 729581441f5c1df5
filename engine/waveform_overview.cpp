// SPDX-License-Identifier: GPL-3.0-or-later
// The outline of a source: sampled columns first, then exact ones, read in blocks.
#include "engine/waveform_overview.h"

#include <algorithm>

namespace engine {

namespace {
// The most frames one read asks for; block_ is sized from it, so every read has to stay within
// this count.
constexpr std::size_t blockFrames = 16384;
}  // namespace

// Returns null when the file cannot be opened or has no known, non-zero length in frames. Asking
// for 0 columns gives 1, so the divisions by the column count hold.
std::unique_ptr<WaveformReader> WaveformReader::open(const std::filesystem::path& path, std::size_t columns) {
    const audio::Handle stream = audio::openFile(path);
    if (stream == 0) return nullptr;
    std::unique_ptr<WaveformReader> reader(new WaveformReader(stream, std::max<std::size_t>(columns, 1)));
    // The reader already owns the stream here, so its destructor frees it on this return. Past
    // this point frames_ is never 0, which columnOf divides by.
    if (reader->frames_ == 0) return nullptr;
    return reader;
}

WaveformReader::WaveformReader(audio::Handle stream, std::size_t columns) : stream_(stream) {
    const audio::ChannelInfo info = audio::channelInfo(stream);
    channels_ = std::max(info.channels, 1);
    const std::uint64_t bytes = audio::length(stream);
    // An unknown length counts as no frames, which open turns down. With two channels a frame
    // takes 8 bytes, so 80000 bytes make 10000 frames.
    frames_ = bytes == audio::invalidLength ? 0 : bytes / (static_cast<std::uint64_t>(channels_) * sizeof(float));
    overview_.seconds = info.rate > 0 ? static_cast<double>(frames_) / info.rate : 0;
    overview_.low.assign(columns, 0);
    overview_.high.assign(columns, 0);
    block_.resize(blockFrames * static_cast<std::size_t>(channels_));
}

WaveformReader::~WaveformReader() { audio::freeChannel(stream_); }

// Rounds down, and must stay the counterpart of firstFrameOf: with 10 frames in 4 columns, frame 2
// gives 8 / 10 = 0 and frame 3 gives 12 / 10 = 1.
std::size_t WaveformReader::columnOf(std::uint64_t frame) const {
    return static_cast<std::size_t>(frame * overview_.low.size() / frames_);
}

std::uint64_t WaveformReader::firstFrameOf(std::size_t column) const {
    // The first frame whose column is `column`: the ceiling of column * frames / columns.
    const std::uint64_t columns = overview_.low.size();
    // With 10 frames in 4 columns the columns start at frames 0, 3, 5 and 8, and column 4 gives
    // 10, the end of the last one. With more columns than frames, neighbours can share a start,
    // which leaves the earlier one empty.
    return (column * frames_ + columns - 1) / columns;
}

// A quick estimate: reads the start of every step-th column and spreads its extremes over the
// columns up to the next one sampled. It begins at exactColumns, so exact results are not
// overwritten.
void WaveformReader::sampleColumns(std::size_t frames, std::size_t step, const std::atomic<bool>& stop) {
    const std::size_t bytesPerFrame = static_cast<std::size_t>(channels_) * sizeof(float);
    step = std::max<std::size_t>(step, 1);
    const std::size_t columns = overview_.low.size();
    for (std::size_t column = overview_.exactColumns; column < columns && !stop; column += step) {
        const std::uint64_t first = firstFrameOf(column);
        // Held to the column's own frames, so a neighbour's peak does not leak in, and to what
        // block_ can hold.
        const std::uint64_t count = std::min<std::uint64_t>({frames, firstFrameOf(column + 1) - first, blockFrames});
        if (count == 0 || !audio::setPosition(stream_, first * bytesPerFrame)) continue;
        const std::int64_t got = audio::getData(stream_, block_.data(), count * bytesPerFrame);
        if (got <= 0) continue;
        const auto end = block_.begin() + got / static_cast<std::int64_t>(sizeof(float));
        const auto [low, high] = std::minmax_element(block_.begin(), end);
        // With a step of 8, the sample at column 16 fills columns 16 to 23.
        const std::size_t last = std::min(column + step, columns);
        std::fill(overview_.low.begin() + static_cast<std::ptrdiff_t>(column),
                  overview_.low.begin() + static_cast<std::ptrdiff_t>(last), *low);
        std::fill(overview_.high.begin() + static_cast<std::ptrdiff_t>(column),
                  overview_.high.begin() + static_cast<std::ptrdiff_t>(last), *high);
    }
    // The exact pass reads on from where it was.
    audio::setPosition(stream_, readFrames_ * bytesPerFrame);
}

// Reads on from readFrames_ without seeking, at most `frames` frames a call, so a caller can
// alternate it with other work. A column may span blocks and calls; low_ and high_ carry its
// extremes across.
bool WaveformReader::readExactly(std::size_t frames, const std::atomic<bool>& stop) {
    const std::size_t bytesPerFrame = static_cast<std::size_t>(channels_) * sizeof(float);
    std::size_t left = frames;
    while (readFrames_ < frames_ && left > 0 && !stop) {
        const std::size_t want = std::min(left, blockFrames);
        const std::int64_t got = audio::getData(stream_, block_.data(), want * bytesPerFrame);
        if (got <= 0) break;
        const std::size_t gotFrames = static_cast<std::size_t>(got) / bytesPerFrame;
        for (std::size_t i = 0; i < gotFrames;) {
            const std::uint64_t frame = readFrames_ + i;
            const std::size_t column = columnOf(frame);
            // Starting from 0 keeps the zero line within every exact column, even where all
            // samples lie on one side of it.
            if (frame == firstFrameOf(column)) low_ = high_ = 0;
            // The frames of this block that belong to this column.
            const std::size_t end
                = static_cast<std::size_t>(std::min<std::uint64_t>(firstFrameOf(column + 1) - readFrames_, gotFrames));
            const auto [low, high] = std::minmax_element(block_.begin() + static_cast<std::ptrdiff_t>(i * channels_),
                                                         block_.begin() + static_cast<std::ptrdiff_t>(end * channels_));
            low_ = std::min(low_, *low);
            high_ = std::max(high_, *high);
            // A column is stored only once its last frame is in; until then the sampled estimate
            // stays in place.
            if (readFrames_ + end == firstFrameOf(column + 1)) {
                overview_.low[column] = low_;
                overview_.high[column] = high_;
                overview_.exactColumns = column + 1;
            }
            i = end;
        }
        readFrames_ += gotFrames;
        left -= std::min(left, gotFrames);
    }
    // Frames left in the quota without a stop mean the read itself gave out; a used-up quota
    // leaves `left` at 0 and the next call goes on.
    if (readFrames_ < frames_ && !stop && left > 0) {
        // The data ended before the length the header gave: what was read stands.
        overview_.exactColumns = overview_.low.size();
    }
    return overview_.complete();
}

}  // namespace engine
