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

// What a beat tracker found in a stream, in seconds from its start.
struct Beats {
    std::vector<double> times;  // in order
    double soundStart = 0;      // where the music begins: the first sample above a faint floor
};

// The beats found in a decoding stream, read from its position to its end (the stream is
// used up). No times for audio without beats, a bad handle, a failed read, or once `stop`
// is set.
Beats findBeats(Handle stream, const std::atomic<bool>* stop = nullptr);

// The grid nearest to `beats` (in order): each beat numbered from the one before by the
// median gap, then the least-squares line of time against number, so that a tempo a
// fraction of a beat per minute off does not drift by the end. Its first beat is the
// earliest on the grid from `soundStart` on (less a quarter beat): a tracker reports the
// first few beats late or not at all while it locks on. Nothing for fewer than four beats.
std::optional<BeatGrid> fitBeatGrid(const std::vector<double>& beats, double soundStart = 0);

}  // namespace audio
