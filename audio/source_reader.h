// Pulls a source stream's audio in a mixer's rate and channel count.
#pragma once

#include "audio/resampler.h"
#include "audio/stream.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace audio::detail {

// Work buffers a mixer lends to every reader it pulls, so copies carry none of their own.
struct ReaderScratch {
    std::vector<float> raw;
    std::vector<float> converted;
};

// One per attached source. Same-format sources are read straight through; memory
// streams at another rate read the shared converted copy; file streams at another rate
// go through their own streaming converter.
class SourceReader {
public:
    SourceReader(int mixerRate, int mixerChannels) : rate_(mixerRate), channels_(mixerChannels) {}
    // Fills `out` with up to `count` frames of `stream` (locked by the caller) in the
    // mixer's format. Fewer only once the source has ended.
    std::size_t pull(Stream& stream, float* out, std::size_t count, ReaderScratch& scratch);
    // Drops converter state, as after the stream was moved.
    void reset();

private:
    std::size_t pullResampled(Stream& stream, float* out, std::size_t count, ReaderScratch& scratch);

    // State of a streaming conversion; allocated only for sources that need one.
    struct Streaming {
        std::unique_ptr<Resampler> resampler;
        std::vector<float> pending;  // mapped input not yet taken by the converter
        std::size_t pendingAt = 0;
        bool inputEnded = false;
    };
    int rate_;
    int channels_;
    std::unique_ptr<Streaming> streaming_;
};

}  // namespace audio::detail
