// SPDX-License-Identifier: GPL-3.0-or-later
// What finding the beat adds to an MP3 render of the same job: a three-minute 44100 Hz
// stereo MP3 of clicks at 128 BPM over a noise floor, a 2 s watermark, rendered to MP3 at
// 128 kbps. Cases, the median of several renders taken in turns: the plain render (copies
// every 3 s), the render on the beat with its tempo detected (the file's date moved before
// each, so no earlier finding is reused), the same with the finding remembered, and the
// detection alone.
#include "audio/beats.h"
#include "bench_timing.h"
#include "engine/file_render.h"
#include "engine/source_tempo.h"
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

}  // namespace

int main() {
    const fs::path root = fs::temp_directory_path() / ("bench_beat_detection." + std::to_string(::getpid()));
    fs::create_directories(root);
    const std::string source = root / "set.mp3";
    const std::string watermark = root / "wm.wav";
    try {
        testing_support::writeAudio(source, testing_support::Format::mp3, 44100, 2,
                                    testing_support::clickTrack(sourceSeconds, 44100, 2, 128, 0.3));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "cannot make the source: %s\n", e.what());
        return 1;
    }
    if (!testing_support::writeTone(watermark, 2, 44100, 2, 1000, 0.3)) return 1;
    bench::printLoadAverage();

    engine::RenderSettings plain;
    plain.watermarkFile = watermark;
    plain.outputFormat = engine::OutputFormat::mp3;
    engine::RenderSettings onBeat = plain;
    onBeat.onBeat = true;
    onBeat.everyBars = 2;
    enginetest::RecordingFeedback feedback;
    engine::FileRender render(plain, feedback);
    render.deriveOutputChannels();
    render.deriveOutputRate();
    if (!render.watermark().loadWatermarkFile(watermark)) return 1;

    const auto renderWith = [&](const engine::RenderSettings& settings) {
        render.setSettings(settings);
        if (render.renderFile(source) != engine::RenderOutcome::rendered) {
            std::fprintf(stderr, "the render failed\n");
            std::exit(1);
        }
    };
    std::vector<double> plainTimes, detectedTimes, rememberedTimes, detectionTimes;
    for (int round = 0; round < rounds; ++round) {
        plainTimes.push_back(secondsOf([&] { renderWith(plain); }));
        fs::last_write_time(source, fs::last_write_time(source) + std::chrono::seconds(1));
        detectedTimes.push_back(secondsOf([&] { renderWith(onBeat); }));
        rememberedTimes.push_back(secondsOf([&] { renderWith(onBeat); }));
        detectionTimes.push_back(secondsOf([&] {
            const audio::Handle stream = audio::openFile(source);
            const audio::Beats beats = audio::findBeats(stream);
            audio::fitBeatGrid(beats.times, beats.soundStart);
            audio::freeChannel(stream);
        }));
    }
    if (const auto tempo = render.watermark().tempo())
        std::printf("tempo found: %s, %zu copies\n", engine::tempoText(*tempo).c_str(),
                    render.watermark().copies().size());
    const double base = median(plainTimes);
    std::printf("plain MP3 render:             %.3f s (%.0fx real time)\n", base, sourceSeconds / base);
    for (const auto& [name, times] : {std::pair {"on the beat, tempo detected: ", &detectedTimes},
                                      std::pair {"on the beat, tempo remembered:", &rememberedTimes},
                                      std::pair {"the detection alone:         ", &detectionTimes}}) {
        const double t = median(*times);
        std::printf("%s %.3f s (%+.1f %% of the plain render)\n", name, t,
                    100 * (t - (times == &detectionTimes ? 0 : base)) / base);
    }
    std::error_code ec;
    fs::remove_all(root, ec);
    return 0;
}
