// SPDX-License-Identifier: GPL-3.0-or-later
// Beats of decoded audio, for copies placed on a source's bars.
#pragma once

#include "audio/audio.h"

#include <atomic>
#include <optional>
#include <vector>

namespace audio {

// An evenly spaced beat grid: a beat at `firstBeat` seconds and every 60 / bpm after it.
struct BeatGrid {
    double bpm = 0;
    double firstBeat = 0;
};

// The times in seconds (from the stream's start) of the beats found in a decoding stream,
// read from its position to its end (the stream is used up), in order. Empty for audio
// without beats, a bad handle, a failed read, or once `stop` is set.
std::vector<double> beatTimes(Handle stream, const std::atomic<bool>* stop = nullptr);

// The grid nearest to `beats` (in order): each beat numbered from the one before by the
// median gap, then the least-squares line of time against number, so that a tempo a fraction of
// a beat per minute off does not drift by the end. Nothing for fewer than four beats.
std::optional<BeatGrid> fitBeatGrid(const std::vector<double>& beats);

}  // namespace audio
