// SPDX-License-Identifier: GPL-3.0-or-later
// What a level per copy, and ducking with fades, add to an MP3 render of a three-minute
// source with a 2 s watermark every 3 s, against the tag level alone and a plain render.
// Each case is the median of several renders, taken in turns so that a change in the
// machine's load falls on every case alike; the loudness read is also timed on its own.
#include "audio/loudness.h"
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
#include <string>
#include <vector>

#include <unistd.h>

using bench::median;
using bench::secondsOf;

namespace {

namespace fs = std::filesystem;

constexpr double sourceSeconds = 180;
constexpr int rounds = 5;

// One row of the comparison. The setup loop copies each value unchanged into that case's
// RenderSettings, and the name labels its row in the printed table.
struct Case {
    const char* name;
    std::optional<double> tagLevel;
    // Set only in cases that also give a tagLevel, so its cost shows against the row with the
    // level alone.
    bool perCopy;
    int fadeMs;
    std::optional<double> duckDb;
};

}  // namespace

int main() {
    // The process id keeps two benches running at once out of each other's files.
    const fs::path root = fs::temp_directory_path() / ("bench_copy_shaping." + std::to_string(::getpid()));
    fs::create_directories(root);
    const std::string source = root / "song.wav";
    const std::string watermark = root / "wm.wav";
    if (!testing_support::writeTone(source, sourceSeconds, 44100, 2, 220, 0.4)
        || !testing_support::writeTone(watermark, 2, 44100, 2, 1000, 0.4)) {
        std::fprintf(stderr, "cannot make the test files\n");
        return 1;
    }
    bench::printLoadAverage();

    // The order matters: results are picked by index further down. Case 0 is the base for every
    // percentage, case 1 the base of the last column, and case 2 supplies the number of copies.
    // Add new cases at the end.
    const Case cases[] = {
        {"plain MP3 render", std::nullopt, false, 0, std::nullopt},
        {"+ tag level", -16.0, false, 0, std::nullopt},
        {"+ tag level per copy", -16.0, true, 0, std::nullopt},
        {"+ ducking and fades", std::nullopt, false, 30, 6.0},
        {"+ all of them", -16.0, true, 30, 6.0},
    };
    // Taken from the array's type, so it is a compile-time constant although the values in cases
    // are not.
    constexpr std::size_t caseCount = std::size(cases);
    // Sized once, so no element moves after a render has been given it; declared before renders,
    // so it is destroyed after them.
    std::vector<enginetest::RecordingFeedback> feedback(caseCount);
    std::vector<std::unique_ptr<engine::FileRender>> renders;
    for (std::size_t i = 0; i < caseCount; ++i) {
        engine::RenderSettings settings;
        settings.watermarkFile = watermark;
        settings.outputFormat = engine::OutputFormat::mp3;
        settings.copyTags = false;
        settings.tagLevel = cases[i].tagLevel;
        settings.tagLevelPerCopy = cases[i].perCopy;
        settings.fadeMs = cases[i].fadeMs;
        settings.duckDb = cases[i].duckDb;
        // Each case gets its own suffix, _case0 to _case4, so that the renders of one source don't
        // write over each other.
        settings.suffix = "_case" + std::to_string(i);
        renders.push_back(std::make_unique<engine::FileRender>(settings, feedback[i]));
        renders[i]->deriveOutputChannels();
        renders[i]->deriveOutputRate();
        // Loaded before the timed rounds, so this call is in none of the figures.
        if (!renders[i]->watermark().loadWatermarkFile(watermark)) {
            std::fprintf(stderr, "cannot load the watermark\n");
            return 1;
        }
    }

    // Gives one list of times per case, in the order of cases, or nothing on failure.
    const auto timed = bench::renderTimesInTurns(renders, source, rounds, [&](std::size_t i) { return cases[i].name; });
    if (!timed) return 1;
    const std::vector<std::vector<double>>& times = *timed;

    // The loudness read alone: the whole track's figure, and with a window per copy.
    const std::size_t copies = renders[2]->watermark().copies().size();
    std::vector<std::uint64_t> windowEnds;
    // Ends are in frames, 3 s apart: copy 0 gives 3.5 * 44100 = 154350, copy 1 gives 6.5 * 44100 =
    // 286650.
    for (std::size_t k = 0; k < copies; ++k)
        windowEnds.push_back(static_cast<std::uint64_t>((1 + 3.0 * static_cast<double>(k) + 2.5) * 44100));
    std::vector<double> wholeReads, windowReads;
    for (int round = 0; round < rounds; ++round) {
        wholeReads.push_back(secondsOf([&] {
            // Opening and freeing the stream are inside the timed step, in both kinds of read, so
            // the two figures compare like with like.
            const audio::Handle stream = audio::openFile(source);
            (void)audio::loudnessProfile(stream, {});
            audio::freeChannel(stream);
        }));
        windowReads.push_back(secondsOf([&] {
            const audio::Handle stream = audio::openFile(source);
            (void)audio::loudnessProfile(stream, windowEnds);
            audio::freeChannel(stream);
        }));
    }

    const double plain = median(times[0]);
    const double level = median(times[1]);
    std::printf("a %.0f s 44100 Hz stereo WAV source to MP3 at 128 kbps, a 2 s watermark every 3 s (%zu copies); "
                "median of %d\n",
                sourceSeconds, copies, rounds);
    std::printf("%-24s %10s %10s %14s\n", "case", "seconds", "vs plain", "vs tag level");
    for (std::size_t i = 0; i < caseCount; ++i) {
        // With plain 1.0 s, tag level 1.1 s and this case 1.2 s, the row shows +20.0 % and +9.1 %.
        const double t = median(times[i]);
        std::printf("%-24s %10.3f %+9.1f %% %+12.1f %%\n", cases[i].name, t, (t / plain - 1) * 100,
                    (t / level - 1) * 100);
    }
    // These are shares of the plain render's time, not differences from it: a read of 0.05 s
    // against 1.0 s prints 5.0 %.
    const double whole = median(wholeReads), windows = median(windowReads);
    std::printf("the loudness read alone, as a share of the plain render:\n");
    std::printf("%-24s %10.4f %9.1f %%\n", "whole track", whole, whole / plain * 100);
    // The goal is printed for the reader to judge; the exit status does not depend on it.
    std::printf("%-24s %10.4f %9.1f %%  (goal: per copy under 10 %% over either)\n", "and a window per copy", windows,
                windows / plain * 100);
    // With an error code passed in, a failed removal does not throw, and the finished bench still
    // returns 0.
    std::error_code ec;
    fs::remove_all(root, ec);
    return 0;
}
