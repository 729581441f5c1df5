// SPDX-License-Identifier: GPL-3.0-or-later
// A source's gain envelope applied to the frames a mixer pulls from it.
#pragma once

#include "audio/audio.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace audio::detail {

// Whether `points` make an envelope: in order of position, every gain in 0..5.
bool validEnvelope(const std::vector<GainPoint>& points);

// Scales `frames` interleaved frames of `channels` by the envelope through `points`
// (positions in bytes of frames of `frameBytes`), frame k read at source frame
// `first + k * step`: the mixer's frames mapped onto the source's own.
void applyEnvelope(const std::vector<GainPoint>& points, std::uint64_t frameBytes, double first, double step,
                   float* samples, std::size_t frames, int channels);

}  // namespace audio::detail
