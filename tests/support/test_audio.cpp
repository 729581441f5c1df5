// SPDX-License-Identifier: GPL-3.0-or-later
// Test audio made on the spot through libsndfile.
#include "test_audio.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>
#include <numbers>
#include <stdexcept>
#include <string>

namespace testing_support {
namespace {

// Frames per libsndfile call: one huge write can bring some of its encoders down.
constexpr sf_count_t sliceFrames = 4096;

// Takes the frame's position from the start of the signal, so a tone built in blocks runs on
// without a phase jump. At 441 Hz and rate 44100, frame 25 is a quarter cycle in and gives the
// full amplitude.
float sineSample(double frame, int rate, double hz, double amplitude) {
    return static_cast<float>(amplitude * std::sin(2 * std::numbers::pi * hz * frame / rate));
}

std::runtime_error writeError(const std::filesystem::path& path, const char* reason) {
    return std::runtime_error("cannot write test audio " + path.string() + ": " + reason);
}

// A file open for writing; closing it (which flushes the encoders) is checked in close().
class AudioWriter {
public:
    AudioWriter(const std::filesystem::path& path, Format format, int rate, int channels)
        : path_(path), channels_(channels) {
        // Zeroed first, so the fields not set below hold no stray values.
        SF_INFO info {};
        info.samplerate = rate;
        info.channels = channels;
        // A format without a case here would leave info.format at 0, which sf_open refuses.
        switch (format) {
        case Format::wav:
            info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
            break;
        case Format::aiff:
            info.format = SF_FORMAT_AIFF | SF_FORMAT_PCM_16;
            break;
        case Format::mp3:
            info.format = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
            break;
        case Format::ogg:
            info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
            break;
        case Format::flac:
            info.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
            break;
        }
        file_ = sf_open(path.c_str(), SFM_WRITE, &info);
        // No handle exists after a failed open, so the reason is asked for with a null one.
        if (!file_) throw writeError(path, sf_strerror(nullptr));
    }
    AudioWriter(const AudioWriter&) = delete;
    AudioWriter& operator=(const AudioWriter&) = delete;
    ~AudioWriter() {
        // Reached with an open file only when a write threw before close(); the result is ignored
        // because a destructor must not throw during unwinding.
        if (file_) sf_close(file_);
    }

    // `frames` counts frames, not samples, hence the step of at * channels_ into the buffer. 10000
    // frames go out as 4096, 4096 and 1808; a short write throws.
    void write(const float* samples, sf_count_t frames) {
        for (sf_count_t at = 0; at < frames; at += sliceFrames) {
            const sf_count_t n = std::min(sliceFrames, frames - at);
            if (sf_writef_float(file_, samples + at * channels_, n) != n) throw writeError(path_, sf_strerror(file_));
        }
    }
    // Goes out in one call: its one caller writes PCM WAV, which has no encoder to overload.
    void write(const std::int16_t* samples, sf_count_t frames) {
        if (sf_writef_short(file_, samples, frames) != frames) throw writeError(path_, sf_strerror(file_));
    }
    void close() {
        const int result = sf_close(file_);
        // Cleared before the result is checked, so that the destructor does not close the handle
        // again when this throws. No write may follow.
        file_ = nullptr;
        if (result != 0) throw writeError(path_, sf_error_number(result));
    }

private:
    std::filesystem::path path_;
    int channels_;
    SNDFILE* file_ = nullptr;
};

}  // namespace

std::vector<float> sine(std::size_t frames, int channels, int rate, double hz, double amplitude) {
    std::vector<float> out(frames * channels);
    for (std::size_t f = 0; f < frames; ++f) {
        const float v = sineSample(static_cast<double>(f), rate, hz, amplitude);
        for (int c = 0; c < channels; ++c)
            out[f * channels + c] = v;
    }
    return out;
}

// The sample count is divided down to whole frames, so a trailing partial frame is dropped;
// `channels` must not be 0.
void writeAudio(const std::filesystem::path& path, Format format, int rate, int channels,
                const std::vector<float>& samples) {
    AudioWriter writer(path, format, rate, channels);
    writer.write(samples.data(), static_cast<sf_count_t>(samples.size() / channels));
    // Closed here rather than left to the destructor, so that a failed flush throws instead of
    // passing unnoticed.
    writer.close();
}

// Hands the integers over without a trip through float, which keeps their values exact.
void writeWav16(const std::filesystem::path& path, int rate, int channels, const std::vector<std::int16_t>& samples) {
    AudioWriter writer(path, Format::wav, rate, channels);
    writer.write(samples.data(), static_cast<sf_count_t>(samples.size() / channels));
    writer.close();
}

bool writeTone(const std::filesystem::path& path, double seconds, int rate, int channels, double hz, double level,
               Format format) {
    try {
        AudioWriter writer(path, format, rate, channels);
        const auto frames = static_cast<sf_count_t>(std::llround(seconds * rate));
        // One slice long and refilled for each write, so memory use does not grow with `seconds`.
        std::vector<float> block(static_cast<std::size_t>(sliceFrames * channels));
        for (sf_count_t done = 0; done < frames;) {
            const sf_count_t n = std::min(sliceFrames, frames - done);
            for (sf_count_t f = 0; f < n; ++f) {
                // Counted from the start of the file, not of the block, to keep the sine
                // continuous across blocks.
                const float v = sineSample(static_cast<double>(done + f), rate, hz, level);
                for (int c = 0; c < channels; ++c)
                    block[f * channels + c] = v;
            }
            writer.write(block.data(), n);
            done += n;
        }
        writer.close();
        return true;
    } catch (const std::exception& e) {
        // Reports the failure without ending the test, so callers check the returned value to stop
        // early.
        ADD_FAILURE() << e.what();
        return false;
    }
}

// `bpm` must be above 0. At 120 with `firstClick` 0.5 and rate 44100, clicks start at frames
// 22050, 44100, 66150 and so on.
std::vector<float> clickTrack(double seconds, int rate, int channels, double bpm, double firstClick) {
    const auto frames = static_cast<std::size_t>(std::llround(seconds * rate));
    // A faint noise floor throughout, as any recording has: digital silence between the
    // clicks would be no music a beat tracker is made for.
    std::vector<float> samples(frames * static_cast<std::size_t>(channels));
    // A fixed seed gives the same noise on every run; the unsigned arithmetic below wraps by
    // definition.
    std::uint32_t noise = 1;
    for (float& sample : samples) {
        noise = noise * 1664525u + 1013904223u;
        // The top 24 bits, divided by 2^23 and less 1, span -1 to just under 1, so the noise stays
        // within 0.003 either way.
        sample = 0.003f * (static_cast<float>(noise >> 8) / 8388608.0f - 1.0f);
    }
    const auto clickFrames = static_cast<std::size_t>(rate / 50);  // 20 ms
    for (long long beat = 0;; ++beat) {
        // Each click from the grid itself, so none drifts.
        const auto at
            = static_cast<std::size_t>(std::llround((firstClick + static_cast<double>(beat) * 60 / bpm) * rate));
        // Also taken at once for a negative `firstClick`, whose position wraps to a huge index:
        // the result is then noise alone.
        if (at >= frames) break;
        // The second bound cuts short a click that runs past the end of the track.
        for (std::size_t i = 0; i < clickFrames && at + i < frames; ++i) {
            const double t = static_cast<double>(i) / rate;
            // After 20 ms the decay is exp(-6), about 0.0025, so the click ends below the noise
            // floor and its cut-off adds no second click.
            const auto v = static_cast<float>(0.8 * std::exp(-t * 300) * std::sin(2 * std::numbers::pi * 1000 * t));
            for (int c = 0; c < channels; ++c)
                samples[(at + i) * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)] += v;
        }
    }
    return samples;
}

// Writes an honest file first, then patches only the sample count in its header; the audio frames
// stay as encoded. The claimed count must fit in 36 bits, or it would spill into the fields above
// it. Claiming 10 seconds stores 441000.
void writeLyingFlac(const std::filesystem::path& path, double seconds, double claimedSeconds) {
    constexpr int rate = 44100;
    writeAudio(path, Format::flac, rate, 2, sine(static_cast<std::size_t>(seconds * rate), 2, rate, 440));
    auto bytes = readBytes(path);
    // STREAMINFO follows "fLaC" and its block header; its total sample count is the low
    // 36 bits of the big-endian 64-bit field at offset 18.
    const auto claimed = static_cast<std::uint64_t>(claimedSeconds * rate);
    std::uint64_t field = 0;
    for (int i = 0; i < 8; ++i)
        field = field << 8 | std::to_integer<std::uint64_t>(bytes.at(18 + i));
    // The upper 28 bits hold the sample rate, channel count and sample size, and are kept.
    field = (field & ~((std::uint64_t {1} << 36) - 1)) | claimed;
    // Runs from the last byte to the first, as each shift brings the next higher byte down.
    for (int i = 7; i >= 0; --i, field >>= 8)
        bytes.at(18 + i) = std::byte(field & 0xFF);
    writeBytes(path, bytes);
}

ReadBack readBack(const std::filesystem::path& path) {
    ReadBack result;
    // libsndfile expects a zeroed format field when it opens a file for reading.
    SF_INFO info {};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file) return result;
    result.ok = true;
    result.rate = info.samplerate;
    result.channels = info.channels;
    result.major = info.format & SF_FORMAT_TYPEMASK;
    std::vector<float> block(4096 * info.channels);
    // A decoding error ends the loop just as the end of the file does, and `ok` stays true; a file
    // cut short shows in `frames`.
    for (sf_count_t n; (n = sf_readf_float(file, block.data(), 4096)) > 0;) {
        // Counts what was really decoded, not the length the header claims.
        result.frames += n;
        for (sf_count_t i = 0; i < n * info.channels; ++i) {
            result.peak = std::max<double>(result.peak, std::fabs(block[i]));
            // Samples are interleaved, so index 1 of each frame is the second channel; in mono
            // `peakRight` stays 0.
            if (info.channels > 1 && i % info.channels == 1)
                result.peakRight = std::max<double>(result.peakRight, std::fabs(block[i]));
        }
    }
    sf_close(file);
    return result;
}

std::vector<std::byte> readBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    // Stream buffer iterators take every byte as it is, where formatted input would skip
    // whitespace.
    const std::vector<char> chars((std::istreambuf_iterator<char>(in)), {});
    std::vector<std::byte> out(chars.size());
    std::transform(chars.begin(), chars.end(), out.begin(), [](char c) { return static_cast<std::byte>(c); });
    return out;
}

void writeBytes(const std::filesystem::path& path, const std::vector<std::byte>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closed before the check, so that a failure to flush the last bytes is caught too.
    out.close();
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace testing_support
