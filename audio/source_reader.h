// SPDX-License-Identifier: GPL-3.0-or-later
// Pulls a source stream's audio in a mixer's rate and channel count.
#pragma once

#include "audio/resampler.h"
#include "audio/stream.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace audio::detail {

// Work buffers a mixer lends to every source it pulls, so copies carry none of their own.
struct ReaderScratch {
    std::vector<float> raw;
    std::vector<float> converted;
};

// State of a file stream converted on the fly; allocated only for sources that need one.
struct StreamingConversion {
    std::unique_ptr<Resampler> resampler;
    std::vector<float> pending;  // mapped input not yet taken by the converter
    std::size_t pendingAt = 0;
    bool inputEnded = false;
};

// Fills `out` with up to `count` frames of `stream` (locked by the caller) in the format
// `rate`/`channels`. Fewer only once the source has ended. Same-format sources are read
// straight through; memory streams at another rate read the shared converted copy; file
// streams at another rate go through their own streaming converter.
std::size_t pullSource(Stream& stream, int rate, int channels, float* out, std::size_t count, ReaderScratch& scratch);
// Drops buffered converter input, as after the stream was moved.
void resetConversion(Stream& stream);

}  // namespace audio::detail
