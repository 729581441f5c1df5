// SPDX-License-Identifier: GPL-3.0-or-later
// A level for each copy from the music around it: the short-term loudness (EBU R 128, the
// 3 s window) centred on the copy's middle, against the whole track's integrated loudness.
#pragma once

#include "audio/audio.h"
#include "engine/copy_envelopes.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace engine {

// The music's loudness is read over this long around each copy.
inline constexpr double loudnessWindowSeconds = 3.0;

// Where the window around each of `copies` (started at `offsets` on `mixer`) ends in
// `source`'s own frames: 3 s centred on the copy's middle, moved to lie inside the source.
// Empty when the source is shorter than one window: then the whole track is all there is
// around each copy.
std::vector<std::uint64_t> loudnessWindowEnds(audio::Handle mixer, audio::Handle source,
                                              const std::vector<audio::Handle>& copies,
                                              const std::vector<std::uint64_t>& offsets);

// Each copy's gain in dB: `wholeTrackGainDb` moved by how far the music around it (`around`,
// LUFS) is from the whole track's `integratedLufs`, by at most `rangeDb` either way; the whole
// track's gain where the music around it is silent (nothing).
std::vector<double> perCopyGainsDb(double wholeTrackGainDb, double integratedLufs,
                                   const std::vector<std::optional<double>>& around, double rangeDb);

}  // namespace engine
