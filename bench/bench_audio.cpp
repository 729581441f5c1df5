// SPDX-License-Identifier: GPL-3.0-or-later
// Audio library throughput (decode, mix) in multiples of real time, and the memory of
// 1 against 3600 watermark copies over a three-hour source.
#include "audio/audio.h"

#include <benchmark/benchmark.h>
#include <sndfile.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

namespace {

// Measures how fast the audio library decodes and mixes, then how much memory a long mix takes
// with few and with many overlaid copies. The speed cases run inside the benchmark library, on
// short files generated on first use in a temporary directory. For memory the program starts
// itself again with a special first argument; that child renders once and prints two numbers,
// which the parent reads through a pipe. The parent owns the directory, hands its file paths to
// the children and removes it at the very end.
constexpr int rate = 44100;
constexpr int seconds = 60;

std::filesystem::path benchDir() {
    // The static initialiser runs once per process, and the process id in the name keeps
    // benchmarks running at the same time apart.
    static const auto dir = [] {
        auto d = std::filesystem::temp_directory_path() / ("sonoglyph-bench-audio-" + std::to_string(getpid()));
        std::filesystem::create_directories(d);
        return d;
    }();
    return dir;
}

// Writes `secs` of music-like stereo audio (two tones and a little noise) as `format`.
std::filesystem::path makeFile(const char* name, int format, double secs, int fileRate = rate) {
    const auto path = benchDir() / name;
    // A file is reused by name alone, so a name must stand for one format, length and rate. This
    // is why the two source rates of the mix use different names.
    if (std::filesystem::exists(path)) return path;
    SF_INFO info {};
    info.samplerate = fileRate;
    info.channels = 2;
    info.format = format;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    std::vector<float> block(4096 * 2);
    std::uint32_t noise = 1;
    const auto frames = static_cast<std::size_t>(secs * fileRate);
    for (std::size_t at = 0; at < frames; at += 4096) {
        // The last block is cut to what remains: 60 s at 44100 is 2646000 frames, which makes 645
        // full blocks and one of 4080.
        const std::size_t n = std::min<std::size_t>(4096, frames - at);
        for (std::size_t i = 0; i < n; ++i) {
            // Unsigned arithmetic wraps, and the seed is fixed, so every run encodes the same
            // samples. The upper 16 bits scaled by 0.05 add less than 0.05 to a 0.3 tone, well
            // below clipping.
            noise = noise * 1664525u + 1013904223u;
            const double t = static_cast<double>(at + i) / fileRate;
            block[2 * i] = 0.3f * static_cast<float>(std::sin(2 * std::numbers::pi * 440 * t))
                + static_cast<float>(noise >> 16) / 65536.0f * 0.05f;
            block[2 * i + 1] = 0.3f * static_cast<float>(std::sin(2 * std::numbers::pi * 660 * t));
        }
        sf_writef_float(f, block.data(), static_cast<sf_count_t>(n));
    }
    sf_close(f);
    return path;
}

audio::SharedBytes readShared(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> chars((std::istreambuf_iterator<char>(in)), {});
    auto bytes = std::make_shared<std::vector<std::byte>>(chars.size());
    std::memcpy(bytes->data(), chars.data(), chars.size());
    return bytes;
}

// A silent 16-bit stereo WAV of `secs` as a sparse file: long, yet costs no disk.
std::filesystem::path makeLongSilence(double secs) {
    const auto path = benchDir() / "long.wav";
    // Four bytes a frame: three hours give 476280000 frames and 1905120000 bytes. The 32-bit size
    // fields of the header limit this to about 6.7 hours.
    const auto dataBytes = static_cast<std::uint32_t>(secs * rate) * 4u;
    unsigned char h[44] = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 16,  0,   0,   0,
                           1,   0,   2,   0,   0, 0, 0, 0, 0,   0,   0,   0,   4,   0,   16,  0,   'd', 'a', 't', 'a'};
    // Writes the low byte first whatever the host's byte order: 44100 (0xAC44) becomes 44 AC 00
    // 00.
    auto put = [&](int at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            h[at + i] = static_cast<unsigned char>(v >> (8 * i));
    };
    // The RIFF size leaves out its own first 8 bytes, so the 44-byte header counts as 36.
    put(4, 36 + dataBytes);
    put(24, rate);
    put(28, rate * 4);
    put(40, dataBytes);
    {
        // The inner scope closes the stream, so the header is in the file before it is resized.
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(h), sizeof h);
    }
    // The extension reads as zeros, which are silence in 16-bit PCM. The sum is done in 64 bits so
    // that it cannot wrap.
    std::filesystem::resize_file(path, 44 + std::uint64_t {dataBytes});
    return path;
}

void decode(benchmark::State& state, const char* name, int format) {
    const auto path = makeFile(name, format, seconds);
    // 2500 floats make 10000 bytes; getData is given its size in bytes, not samples.
    std::vector<float> block(10000 / 4);
    for (auto _ : state) {
        const audio::Handle h = audio::openFile(path);
        while (audio::getData(h, block.data(), block.size() * 4) > 0) { }
        audio::freeChannel(h);
    }
    // A rate counter is divided by the measured time: 10 iterations of 60 s in 0.5 s show as 1200.
    state.counters["x_realtime"]
        = benchmark::Counter(seconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// A one-minute source with a 2 s Ogg watermark copy every 3 s, mixed at `mixRate`.
void mix(benchmark::State& state, int mixRate, int sourceRate) {
    const auto source
        = makeFile(sourceRate == rate ? "mix.wav" : "mix48.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, seconds, sourceRate);
    const auto watermark = readShared(makeFile("wm.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 2.0));
    std::vector<std::int16_t> block(10000 / 2);
    for (auto _ : state) {
        const audio::Handle mixer = audio::createMixer(mixRate, 2, audio::MixerMode::decodeOnly);
        audio::addSource(mixer, audio::openFile(source), true);
        std::vector<audio::Handle> copies;
        // Starts at 1, 4, ... 58 s give 20 copies, the last ending with the source at 60 s.
        for (int t = 1; t < seconds; t += 3) {
            copies.push_back(audio::openMemory(watermark));
            // The start is a byte position worked out from the mixer, so it follows the mixing
            // rate and not the source's.
            audio::addSource(mixer, copies.back(), false, audio::secondsToBytes(mixer, t));
            audio::setVolume(copies.back(), 0.8f);
        }
        while (audio::getData(mixer, block.data(), block.size() * 2) > 0) { }
        audio::freeChannel(mixer);
        for (audio::Handle c : copies)
            audio::freeChannel(c);
    }
    state.counters["x_realtime"]
        = benchmark::Counter(seconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

BENCHMARK_CAPTURE(decode, wav, "d.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(decode, aiff, "d.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(decode, mp3, "d.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(decode, ogg, "d.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS)->Unit(benchmark::kMillisecond);
// The arguments are the mixer's rate, then the source's. The watermark is 44100 in all three
// cases, so the second converts both inputs and the third only the source.
BENCHMARK_CAPTURE(mix, same_rate_44100, 44100, 44100)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(mix, converted_to_48000, 48000, 44100)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(mix, source_48000_to_44100, 44100, 48000)->Unit(benchmark::kMillisecond);

long kilobytesOf(const char* field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::strlen(field)));
    // A field that is not found counts as 0. When it is found, stol skips the blanks after the
    // name and stops at the unit.
    return 0;
}

struct MemoryResult {
    // Stays -1 when the child gave no usable answer.
    long growthKb = -1;
    double wallSeconds = 0;
};

// Renders the three-hour source with `copies` watermark copies and reports the peak
// resident memory growth over the render. Runs in a fresh process (see main), so the
// heap history of the benchmarks above does not blur the figure.
MemoryResult memoryChild(int copies, int mixRate, const std::filesystem::path& source,
                         const std::filesystem::path& wmPath) {
    const auto bytes = readShared(wmPath);
    // Taken after the watermark is loaded, so its bytes are not part of the growth.
    const long before = kilobytesOf("VmRSS:");
    const auto start = std::chrono::steady_clock::now();
    const audio::Handle mixer = audio::createMixer(mixRate, 2, audio::MixerMode::decodeOnly);
    audio::addSource(mixer, audio::openFile(source), true);
    for (int i = 0; i < copies; ++i) {
        const audio::Handle c = audio::openMemory(bytes);
        audio::addSource(mixer, c, false, audio::secondsToBytes(mixer, 1.0 + 3.0 * i));
    }
    std::vector<std::int16_t> block(10000 / 2);
    while (audio::getData(mixer, block.data(), block.size() * 2) > 0) { }
    MemoryResult r;
    // VmHWM is the peak of the whole process and does not fall when memory is freed, so a peak
    // reached before the render would be counted too.
    r.growthKb = kilobytesOf("VmHWM:") - before;
    r.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return r;
}

MemoryResult memoryRunOnce(int copies, int mixRate) {
    const auto source = makeLongSilence(3 * 3600.0);
    const auto wmPath = makeFile("wm.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 2.0);
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const std::string command = "'" + self + "' --memory-child " + std::to_string(copies) + " "
        + std::to_string(mixRate) + " '" + source.string() + "' '" + wmPath.string() + "'";
    MemoryResult r;
    if (FILE* child = popen(command.c_str(), "r")) {
        // Both numbers or neither: a partial read may already have filled in the first.
        if (std::fscanf(child, "%ld %lf", &r.growthKb, &r.wallSeconds) != 2) r = {};
        pclose(child);
    }
    return r;
}

// The median of three fresh runs: the one-copy base moves by up to a tenth between
// runs on a busy machine, which a single run would carry into the ratio.
MemoryResult memoryRun(int copies, int mixRate) {
    std::vector<MemoryResult> runs;
    for (int i = 0; i < 3; ++i)
        runs.push_back(memoryRunOnce(copies, mixRate));
    // A failed run's -1 sorts to the front, so one failure in three still leaves a real
    // measurement in the middle.
    std::sort(runs.begin(), runs.end(), [](const auto& a, const auto& b) { return a.growthKb < b.growthKb; });
    return runs[1];
}

}  // namespace

int main(int argc, char** argv) {
    // Handled before the benchmark library sees the arguments, which would otherwise be reported
    // as unrecognised. Nothing else may be printed on this path, as the parent parses the output.
    if (argc == 6 && std::strcmp(argv[1], "--memory-child") == 0) {
        const MemoryResult r = memoryChild(std::atoi(argv[2]), std::atoi(argv[3]), argv[4], argv[5]);
        std::printf("%ld %f\n", r.growthKb, r.wallSeconds);
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::printf("\nMemory: three-hour source, 2 s Ogg watermark every 3 s (peak RSS growth, median of 3)\n");
    std::printf("%-8s %-8s %12s %10s %12s\n", "mixer", "copies", "growth KiB", "render s", "x realtime");
    bool within = true;
    for (int mixRate : {44100, 48000}) {
        const MemoryResult one = memoryRun(1, mixRate);
        const MemoryResult many = memoryRun(3600, mixRate);
        for (auto [copies, r] : {std::pair {1, one}, std::pair {3600, many}})
            std::printf("%-8d %-8d %12ld %10.1f %12.0f\n", mixRate, copies, r.growthKb, r.wallSeconds,
                        r.wallSeconds > 0 ? 3 * 3600.0 / r.wallSeconds : 0.0);
        // A base without growth gives 0, which the test below counts as not within the limit. With
        // 3000 KiB for one copy and 4200 for 3600 the ratio is 1.40 and passes.
        const double ratio = one.growthKb > 0 ? static_cast<double>(many.growthKb) / one.growthKb : 0;
        std::printf("%-8d ratio 3600/1: %.2f (limit 1.5)\n", mixRate, ratio);
        within = within && ratio > 0 && ratio <= 1.5;
    }
    // Reported, not enforced: a benchmark measures, and the figure moves a little per run.
    std::printf("memory with 3600 copies %s 1.5x of one copy\n", within ? "within" : "OVER");
    // With an error code a failed removal does not throw, and the figures already printed stand.
    std::error_code ec;
    std::filesystem::remove_all(benchDir(), ec);
    return 0;
}
