// SPDX-License-Identifier: GPL-3.0-or-later
// Test audio made on the spot: tones and samples written, and files read back, through libsndfile.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

namespace testing_support {

enum class Format { wav, aiff, mp3, ogg, flac };

// Interleaved float samples, `frames` * `channels` long, of a sine at `hz` on every channel.
std::vector<float> sine(std::size_t frames, int channels, int rate, double hz, double amplitude = 0.5);

// Writes interleaved `samples` as `format` (16-bit PCM for WAV and AIFF). Throws
// std::runtime_error when the file cannot be made or written whole.
void writeAudio(const std::filesystem::path& path, Format format, int rate, int channels,
                const std::vector<float>& samples);
// Writes 16-bit samples as a 16-bit PCM WAV file, bit for bit. Throws like writeAudio.
void writeWav16(const std::filesystem::path& path, int rate, int channels, const std::vector<std::int16_t>& samples);
// Writes `seconds` of a sine at `hz` (amplitude `level`) as `format`, without holding
// it all in memory. On failure adds a test failure and returns false.
bool writeTone(const std::filesystem::path& path, double seconds, int rate = 44100, int channels = 2, double hz = 440,
               double level = 0.3, Format format = Format::wav);

// Interleaved float samples of a click track: a short decaying burst on every beat at
// `bpm`, the first at `firstClick` seconds, over a faint noise floor.
std::vector<float> clickTrack(double seconds, int rate, int channels, double bpm, double firstClick = 0);

// Writes `seconds` of a 44100 Hz stereo tone as FLAC whose header claims
// `claimedSeconds` (a FLAC named .wav is recognised by its content). Throws like writeAudio.
void writeLyingFlac(const std::filesystem::path& path, double seconds, double claimedSeconds);

// What a written file holds, as libsndfile decodes it.
struct ReadBack {
    bool ok = false;
    int rate = 0;
    int channels = 0;
    long long frames = 0;
    int major = 0;         // SF_FORMAT_TYPEMASK part
    double peak = 0;       // of all samples, 0..1
    double peakRight = 0;  // of the second channel when there is one
    double seconds() const { return rate ? static_cast<double>(frames) / rate : 0; }
};
// Decodes `path` whole; ok is false when it does not open.
ReadBack readBack(const std::filesystem::path& path);

// A file's bytes. Throws std::runtime_error when it cannot be read.
std::vector<std::byte> readBytes(const std::filesystem::path& path);
// Creates or replaces a file with `bytes`. Throws std::runtime_error when it cannot be written.
void writeBytes(const std::filesystem::path& path, const std::vector<std::byte>& bytes);

}  // namespace testing_support
