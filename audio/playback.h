// SPDX-License-Identifier: GPL-3.0-or-later
// Playback of playing mixers on the default output device.
//
// Threading rule: the device callback never touches the disk, never allocates and
// never waits on a mixer; it only copies from per-mixer ring buffers (lock-free,
// single producer and consumer) and counts an underflow when one runs dry, playing
// silence instead. A feeder thread keeps each ring (at most 200 ms) full by pulling the
// mixer, converting to the device's rate and to stereo. Calls from other threads
// change the set of playing mixers while the callback is locked out for a moment.
#pragma once

#include "audio/mixer.h"

#include <cstdint>
#include <memory>
#include <string>

namespace audio::detail {

// Opens the default device at `rate` Hz (closing one already open). False with noDevice,
// and the system's reason in playbackFailure().
bool playbackInit(int rate);
// Why the last playbackInit() failed, in the system's words; empty after one that worked.
std::string playbackFailure();
// Stops every playing mixer and closes the device; harmless when none is open.
void playbackShutdown();
// Starts `mixer` (restart: from position 0). False with notInitialized without a device.
bool playbackStart(const std::shared_ptr<Mixer>& mixer, bool restart);
// Stops `mixer`; false when it was not playing.
bool playbackStop(Mixer& mixer);
// Underflows counted since init, for diagnostics and benchmarks.
std::uint64_t playbackUnderflows();

}  // namespace audio::detail
