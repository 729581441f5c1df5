// SPDX-License-Identifier: GPL-3.0-or-later
// Inside the audio library: the encoder interface a decode-only mixer feeds.
// One implementation per format, each in its own file; only that file includes
// its codec's header.
#pragma once

#include "audio/audio.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string_view>

namespace audio::detail {

class Encoder {
public:
    virtual ~Encoder() = default;
    // Interleaved 16-bit frames exactly as the mixer yields them. False once any
    // write to the sink failed; later calls keep returning false.
    virtual bool write(const std::int16_t* samples, std::size_t frames) = 0;
    // Flushes the last frames, rewrites headers, closes the sink. False when anything
    // failed along the way (the file is then incomplete).
    virtual bool finish() = 0;
};

// Whether createEncoder() accepts these settings (option text, rate, channels), so a
// caller can refuse them before it creates any file.
bool validEncoderSettings(EncoderFormat format, std::string_view options, int rate, int channels);

// An encoder for `format` at the mixer's rate and channel count, parsing `options`
// ("-b N" for MP3, "-q N" for Ogg Vorbis, ignored for WAV and AIFF). Null with
// `error` set (badArgument, unwritable) when it cannot start.
std::unique_ptr<Encoder> createEncoder(EncoderFormat format, std::string_view options, int rate, int channels,
                                       std::unique_ptr<Sink> sink, ErrorCode& error);

// A sink over a file created or truncated at `path`. Null with unwritable on failure.
std::unique_ptr<Sink> openFileSink(const std::filesystem::path& path, ErrorCode& error);
// A sink writing from the start of the file open at `descriptor` (for writing, and
// empty), through a duplicate of it: the caller keeps and closes its own descriptor.
// Null with unwritable when the descriptor cannot be used.
std::unique_ptr<Sink> openFileSink(int descriptor, ErrorCode& error);

}  // namespace audio::detail
