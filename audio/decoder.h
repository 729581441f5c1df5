// SPDX-License-Identifier: GPL-3.0-or-later
// Decoding of WAV, AIFF, MP3 and Ogg Vorbis into interleaved 32-bit float frames.
#pragma once

#include "audio/audio.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace audio::detail {

// One open decoder. frames() starts as the header's count; where the data ends before
// that (a damaged tail, a header that lies) the stream ends there and frames() becomes
// the count actually decoded, so nothing is padded to a length the file does not hold.
class Decoder {
public:
    virtual ~Decoder() = default;
    virtual int rate() const = 0;
    virtual int channels() const = 0;
    virtual std::uint64_t frames() const = 0;
    // Reads up to `count` frames at the current position; fewer, or 0, at the end.
    virtual std::size_t read(float* out, std::size_t count) = 0;
    // Moves to `frame` (clamped to the end). False when the decoder cannot seek there.
    virtual bool seek(std::uint64_t frame) = 0;
};

// Opens a regular file, recognised by its content, through a descriptor of its own (so
// no path is too long). Null with fileNotFound and the system's `reason`, notAudio or
// corrupt.
std::unique_ptr<Decoder> openFileDecoder(const std::filesystem::path& path, ErrorCode& error, std::string& reason);
// Opens bytes in memory, which the decoder keeps alive. Null with notAudio or corrupt.
std::unique_ptr<Decoder> openMemoryDecoder(SharedBytes bytes, ErrorCode& error);

}  // namespace audio::detail
