// SPDX-License-Identifier: GPL-3.0-or-later
// Loudness (EBU R 128) of decoded audio, for levels set relative to a track.
#pragma once

#include "audio/audio.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace audio {

// The integrated loudness in LUFS of a decoding stream, read from its position to its
// end (the stream is used up). Nothing for silence, a bad handle or a failed read.
std::optional<double> integratedLoudness(Handle stream);

// What one read of a track gives: its integrated loudness, and the short-term loudness
// (the 3 s window) ending at each frame asked for, in the order asked; nothing for a
// window under the absolute gate (-70 LUFS).
struct LoudnessProfile {
    std::optional<double> integrated;
    std::vector<std::optional<double>> shortTerm;
};
// The profile of a decoding stream read from its position to its end (the stream is used
// up), windows ending at `windowEnds` (frames counted from that position, in any order; one
// past the end is read at the end). All nothing for a bad handle or a failed read.
LoudnessProfile loudnessProfile(Handle stream, const std::vector<std::uint64_t>& windowEnds);

}  // namespace audio
