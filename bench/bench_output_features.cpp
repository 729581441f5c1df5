// SPDX-License-Identifier: GPL-3.0-or-later
// What carrying tags, the tag level and the limiter add to a plain WAV render of the same
// job: a three-minute source with a full set of tags and a 200 KB cover, a 2 s watermark
// every 3 s. Each case is the median of several renders, taken in turns so that a change
// in the machine's load falls on every case alike; each step is also timed on its own.
#include "audio/loudness.h"
#include "audio/peak_limiter.h"
#include "audio/tags.h"
#include "bench_timing.h"
#include "engine/file_render.h"
#include "test_audio.h"
#include "test_doubles.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

using bench::median;
using bench::secondsOf;

namespace {

namespace fs = std::filesystem;

constexpr double sourceSeconds = 180;
constexpr int rounds = 7;

audio::TrackTags fullTags() {
    audio::TrackTags tags;
    tags.fields
        = {{"TITLE", {"A Title"}},    {"ARTIST", {"An Artist"}}, {"ALBUM", {"An Album"}}, {"ALBUMARTIST", {"Various"}},
           {"TRACKNUMBER", {"3/12"}}, {"DISCNUMBER", {"1/1"}},   {"DATE", {"2026"}},      {"GENRE", {"Ambient"}},
           {"COMMENT", {"bench"}},    {"COMPOSER", {"Someone"}}, {"BPM", {"120"}},        {"ISRC", {"XXA0D2600001"}}};
    std::vector<char> cover {'\x89', 'P', 'N', 'G', '\r', '\n', '\x1A', '\n'};
    std::mt19937 random(1);
    cover.resize(200 * 1024);
    std::generate(cover.begin() + 8, cover.end(), [&] { return static_cast<char>(random()); });
    tags.pictures.push_back({"image/png", "front", 3, std::move(cover)});
    return tags;
}

struct Case {
    const char* name;
    bool tags;
    std::optional<double> tagLevel;
    std::optional<double> limit;
};

}  // namespace

int main() {
    const fs::path root = fs::temp_directory_path() / ("bench_output_features." + std::to_string(::getpid()));
    fs::create_directories(root);
    const std::string source = root / "song.wav";
    const std::string watermark = root / "wm.wav";
    std::string reason;
    // The two at 0.5 meet at full scale, so the limiter has work wherever a copy sounds.
    if (!testing_support::writeTone(source, sourceSeconds, 44100, 2, 220, 0.5)
        || !testing_support::writeTone(watermark, 2, 44100, 2, 1000, 0.5)
        || !audio::writeTags(source, audio::EncoderFormat::wav, fullTags(), reason)) {
        std::fprintf(stderr, "cannot make the test files %s\n", reason.c_str());
        return 1;
    }
    bench::printLoadAverage();

    const Case cases[] = {
        {"plain WAV render", false, std::nullopt, std::nullopt},
        {"+ tags", true, std::nullopt, std::nullopt},
        {"+ tag level", false, -16.0, std::nullopt},
        {"+ limiter", false, std::nullopt, -1.0},
        {"+ tag level and limiter", false, -16.0, -1.0},
    };
    constexpr std::size_t caseCount = std::size(cases);
    std::vector<engine::RenderSettings> settings(caseCount);
    std::vector<enginetest::RecordingFeedback> feedback(caseCount);
    std::vector<std::unique_ptr<engine::FileRender>> renders;
    for (std::size_t i = 0; i < caseCount; ++i) {
        settings[i].watermarkFile = watermark;
        settings[i].copyTags = cases[i].tags;
        settings[i].tagLevel = cases[i].tagLevel;
        settings[i].limitCeiling = cases[i].limit;
        settings[i].suffix = "_case" + std::to_string(i);
        renders.push_back(std::make_unique<engine::FileRender>(settings[i], feedback[i]));
        renders[i]->deriveOutputChannels();
        renders[i]->deriveOutputRate();
        if (!renders[i]->watermark().loadWatermarkFile(watermark)) {
            std::fprintf(stderr, "cannot load the watermark\n");
            return 1;
        }
    }

    const auto timed = bench::renderTimesInTurns(renders, source, rounds, [&](std::size_t i) { return cases[i].name; });
    if (!timed) return 1;
    const std::vector<std::vector<double>>& times = *timed;

    // Each step on its own: what the render adds for it, without the noise of a difference.
    const std::string output = root / "scratch.wav";
    std::vector<double> tagReads, tagWrites, loudnessSteps, limiterSteps;
    std::vector<float> mix;
    {
        const audio::Handle stream = audio::openFile(source);
        std::vector<float> block(2 * 8192);
        for (std::int64_t got; (got = audio::getData(stream, block.data(), block.size() * sizeof(float))) > 0;)
            mix.insert(mix.end(), block.begin(), block.begin() + got / static_cast<std::int64_t>(sizeof(float)));
        audio::freeChannel(stream);
        for (float& sample : mix)
            sample *= 2;  // as loud as the mix under a copy, all along
    }
    // Full-scale noise: loud up to half the rate, so no block is smooth and every one takes
    // the interpolation, the limiter's worst case.
    std::vector<float> noise(mix.size());
    {
        std::mt19937 random(2);
        std::uniform_real_distribution<float> uniform(-1, 1);
        for (float& sample : noise)
            sample = uniform(random);
    }
    std::vector<float> limited(mix.size());
    const auto limit = [&](const std::vector<float>& in) {
        audio::detail::PeakLimiter limiter(2, 44100, -1.0);
        std::size_t done = 0;
        for (std::size_t at = 0; at < in.size(); at += 2 * 2500) {
            const std::size_t frames = std::min<std::size_t>(2500, (in.size() - at) / 2);
            limiter.push(in.data() + at, frames);
            const std::size_t ready = limiter.ready();
            limiter.pull(limited.data() + done * 2, ready);
            done += ready;
        }
        limiter.finish();
        limiter.pull(limited.data() + done * 2, limiter.ready());
    };
    std::vector<double> noiseLimiterSteps;
    for (int round = 0; round < rounds; ++round) {
        audio::TrackTags read;
        tagReads.push_back(secondsOf([&] {
            std::vector<std::string> notes;
            read = audio::readTags(source, notes);
        }));
        // Into a fresh untagged output each time, as a render does.
        fs::copy_file(root / "song_case0.wav", output, fs::copy_options::overwrite_existing);
        tagWrites.push_back(secondsOf([&] {
            std::string why;
            audio::writeTags(output, audio::EncoderFormat::wav, read, why);
        }));
        loudnessSteps.push_back(secondsOf([&] {
            const audio::Handle stream = audio::openFile(source);
            (void)audio::integratedLoudness(stream);
            audio::freeChannel(stream);
        }));
        limiterSteps.push_back(secondsOf([&] { limit(mix); }));
        noiseLimiterSteps.push_back(secondsOf([&] { limit(noise); }));
    }

    const double plain = median(times[0]);
    std::printf("a %.0f s 44100 Hz stereo WAV source to WAV, a 2 s watermark every 3 s; median of %d\n", sourceSeconds,
                rounds);
    std::printf("%-26s %10s %10s\n", "case", "seconds", "vs plain");
    for (std::size_t i = 0; i < caseCount; ++i) {
        const double t = median(times[i]);
        std::printf("%-26s %10.3f %+9.1f %%\n", cases[i].name, t, (t / plain - 1) * 100);
    }
    const double tagRead = median(tagReads), tagWrite = median(tagWrites);
    const double loudness = median(loudnessSteps), limiter = median(limiterSteps);
    std::printf("each step alone, as a share of the plain render:\n");
    std::printf("%-26s %10.4f %9.1f %%\n", "tags read from the source", tagRead, tagRead / plain * 100);
    std::printf("%-26s %10.4f %9.1f %%\n", "tags written to the output", tagWrite, tagWrite / plain * 100);
    std::printf("%-26s %10.4f %9.1f %%  (goal under 2 %%)\n", "tags, both", tagRead + tagWrite,
                (tagRead + tagWrite) / plain * 100);
    std::printf("%-26s %10.4f %9.1f %%\n", "source loudness measured", loudness, loudness / plain * 100);
    std::printf("%-26s %10.4f %9.1f %%\n", "limiter over the whole mix", limiter, limiter / plain * 100);
    const double noiseLimiter = median(noiseLimiterSteps);
    std::printf("%-26s %10.4f %9.1f %%\n", "limiter, full-scale noise", noiseLimiter, noiseLimiter / plain * 100);
    std::printf("%-26s %10.4f %9.1f %%  (goal under 15 %%)\n", "loudness and limiter", loudness + limiter,
                (loudness + limiter) / plain * 100);
    std::error_code ec;
    fs::remove_all(root, ec);
    return 0;
}
