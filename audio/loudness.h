// SPDX-License-Identifier: GPL-3.0-or-later
// Integrated loudness (EBU R 128) of decoded audio, for levels set relative to a track.
#pragma once

#include "audio/audio.h"

#include <optional>

namespace audio {

// The integrated loudness in LUFS of a decoding stream, read from its position to its
// end (the stream is used up). Nothing for silence, a bad handle or a failed read.
std::optional<double> integratedLoudness(Handle stream);

}  // namespace audio
