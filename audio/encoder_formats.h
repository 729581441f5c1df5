// SPDX-License-Identifier: GPL-3.0-or-later
// Inside the audio library: the per-format encoder factories behind createEncoder().
#pragma once

#include "audio/encoder.h"

namespace audio::detail {

// 16-bit PCM WAV (wav), AIFF (aiff) or RF64 (rf64) written through `sink`; WAV and AIFF
// stop at the 4 GiB their 32-bit sizes can count, RF64 does not. Null with unwritable when
// the header cannot be written, badArgument when the format rejects rate or channels.
std::unique_ptr<Encoder> createPcmEncoder(EncoderFormat format, int rate, int channels, std::unique_ptr<Sink> sink,
                                          ErrorCode& error);

// MP3 at a constant `kbps`. Null with badArgument when the encoder rejects the settings.
std::unique_ptr<Encoder> createMp3Encoder(int kbps, int rate, int channels, std::unique_ptr<Sink> sink,
                                          ErrorCode& error);

// Ogg Vorbis at `quality` on the -1..10 scale. Null with badArgument when the encoder
// rejects the settings, unwritable when the headers cannot be written.
std::unique_ptr<Encoder> createOggEncoder(double quality, int rate, int channels, std::unique_ptr<Sink> sink,
                                          ErrorCode& error);

}  // namespace audio::detail
