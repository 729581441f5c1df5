// Test audio made on the spot: files written through libsndfile in a temporary folder.
#pragma once

#include "audio/audio.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace audiotest {

enum class Format { wav, aiff, mp3, ogg };

// A temporary folder removed with the object.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

// Interleaved float samples, `frames` * `channels` long, of a sine at `hz`.
std::vector<float> sine(std::size_t frames, int channels, int rate, double hz, float amplitude = 0.5f);

// Writes `samples` as `format` (16-bit PCM for WAV and AIFF). Throws on failure.
void writeAudio(const std::filesystem::path& path, Format format, int rate, int channels,
                const std::vector<float>& samples);
// Writes 16-bit samples as a 16-bit PCM WAV file.
void writeWav16(const std::filesystem::path& path, int rate, int channels,
                const std::vector<std::int16_t>& samples);

std::vector<std::byte> readBytes(const std::filesystem::path& path);
void writeBytes(const std::filesystem::path& path, const std::vector<std::byte>& bytes);
audio::SharedBytes shareBytes(std::vector<std::byte> bytes);

// Pulls a decode-only mixer dry into 16-bit samples, in blocks of `blockBytes`.
std::vector<std::int16_t> drainMixer(audio::Handle mixer, std::size_t blockBytes = 10000);
// Pulls a stream dry into float samples.
std::vector<float> drainStream(audio::Handle stream);

}  // namespace audiotest
