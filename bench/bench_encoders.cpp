// SPDX-License-Identifier: GPL-3.0-or-later
// Encoder throughput per format, in multiples of real time (44100 Hz stereo).
#include "audio/encoder.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <numbers>
#include <vector>

namespace {

constexpr int rate = 44100;
constexpr int channels = 2;
constexpr std::size_t seconds = 10;
// What the mixer hands over per pull: 10000 bytes.
constexpr std::size_t blockFrames = 10000 / (2 * channels);

// Music-like input: two tones and some noise, so the lossy coders have work to do.
const std::vector<std::int16_t>& input() {
    static const std::vector<std::int16_t> samples = [] {
        std::vector<std::int16_t> s(seconds * rate * channels);
        std::uint32_t noise = 1;
        for (std::size_t i = 0; i < s.size(); ++i) {
            noise = noise * 1664525u + 1013904223u;
            const double t = static_cast<double>(i / channels) / rate;
            const double hz = i % channels ? 660 : 440;
            s[i] = static_cast<std::int16_t>(8000 * std::sin(2 * std::numbers::pi * hz * t)
                                             + static_cast<std::int16_t>(noise >> 16) / 16);
        }
        return s;
    }();
    return samples;
}

// Counts the bytes and drops them, so the disk is not what gets measured.
class CountingSink final : public audio::Sink {
public:
    explicit CountingSink(std::uint64_t& bytes) : bytes_(bytes) { }
    bool write(const void*, std::size_t bytes) override {
        bytes_ += bytes;
        return true;
    }
    bool seek(std::uint64_t) override { return true; }
    bool close() override { return true; }

private:
    std::uint64_t& bytes_;
};

// Encodes the input into a counting sink, or into a real file with `toFile`.
void encode(benchmark::State& state, audio::EncoderFormat format, const char* options, bool toFile = false) {
    const auto& samples = input();
    const auto path = std::filesystem::temp_directory_path() / "sonoglyph-bench-encoder.out";
    std::uint64_t bytes = 0;
    double wall = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        audio::ErrorCode error = audio::ErrorCode::ok;
        auto sink = toFile ? audio::detail::openFileSink(path, error) : std::make_unique<CountingSink>(bytes);
        auto encoder = audio::detail::createEncoder(format, options, rate, channels, std::move(sink), error);
        if (!encoder) {
            state.SkipWithError("encoder did not start");
            return;
        }
        for (std::size_t at = 0; at < seconds * rate; at += blockFrames)
            encoder->write(samples.data() + at * channels, std::min(blockFrames, seconds * rate - at));
        if (!encoder->finish()) state.SkipWithError("encoder failed");
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    const auto runs = static_cast<double>(state.iterations());
    // Seconds of audio encoded per second of wall time.
    state.counters["x_realtime"] = runs * seconds / wall;
    if (toFile) {
        bytes = static_cast<std::uint64_t>(std::filesystem::file_size(path) * runs);
        std::filesystem::remove(path);
    }
    state.counters["kB_per_audio_s"] = static_cast<double>(bytes) / runs / seconds / 1000;
}

using audio::EncoderFormat;
BENCHMARK_CAPTURE(encode, wav, EncoderFormat::wav, "")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(encode, wav_to_file, EncoderFormat::wav, "", true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(encode, aiff, EncoderFormat::aiff, "")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(encode, mp3_128, EncoderFormat::mp3, "-b 128")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(encode, mp3_320, EncoderFormat::mp3, "-b 320")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(encode, ogg_q3, EncoderFormat::ogg, "-q 3")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(encode, ogg_q10, EncoderFormat::ogg, "-q 10")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
