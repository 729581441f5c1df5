// SPDX-License-Identifier: GPL-3.0-or-later
// The audio library's channels in tests: bytes to open from memory, streams and mixers pulled dry.
#pragma once

#include "audio/audio.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace testing_support {

// `bytes` in the shared form audio::openMemory takes.
audio::SharedBytes shareBytes(std::vector<std::byte> bytes);

// Pulls a decode-only mixer dry into 16-bit samples, in blocks of `blockBytes`; stops
// at the first empty or failed pull.
std::vector<std::int16_t> drainMixer(audio::Handle mixer, std::size_t blockBytes = 10000);
// Pulls a stream dry into float samples; stops at the first empty or failed pull.
std::vector<float> drainStream(audio::Handle stream);

}  // namespace testing_support
