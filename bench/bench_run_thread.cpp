// SPDX-License-Identifier: GPL-3.0-or-later
// The window's run (RunThread: the render run on its own thread, reports as queued
// signals) on 20 three-minute MP3 files rendered to MP3, with one worker and with one
// per core: the wall time of each and the speed-up.
#include "batch/run_thread.h"
#include "test_audio.h"

#include "engine/render_settings.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;
constexpr int fileCount = 20;
constexpr double fileSeconds = 180;

// Seconds for one run of the batch with `workers`; -1 when it did not render every file.
double timeRun(const engine::RenderSettings& settings, const std::vector<std::string>& sources, int workers) {
    batch::RunThread run;
    QEventLoop loop;
    QObject::connect(&run, &batch::RunThread::finished, &loop, &QEventLoop::quit);
    QElapsedTimer timer;
    timer.start();
    run.start(settings, sources, workers);
    loop.exec();
    const double seconds = timer.nsecsElapsed() / 1e9;
    return run.result().rendered.size() == sources.size() ? seconds : -1;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const fs::path root = dir.path().toStdString();
    std::printf("making %d files of %.0f s (MP3, 44100 Hz stereo)...\n", fileCount, fileSeconds);
    if (!testing_support::writeTone(root / "source.mp3", fileSeconds, 44100, 2, 440, 0.3, testing_support::Format::mp3)
        || !testing_support::writeTone(root / "wm.wav", 2, 44100, 2, 1000, 0.5)) {
        std::fprintf(stderr, "cannot make the test files\n");
        return 1;
    }
    std::vector<std::string> sources;
    for (int i = 0; i < fileCount; ++i) {
        const fs::path path = root / ("song" + std::to_string(i) + ".mp3");
        fs::copy_file(root / "source.mp3", path);
        sources.push_back(path.string());
    }
    // The window's settings as they start, with MP3 output into "out".
    engine::RenderSettings settings;
    settings.watermarkFile = (root / "wm.wav").string();
    settings.outputFormat = engine::OutputFormat::mp3;
    settings.sameDirectory = false;
    settings.outputDirectory = (root / "out").string();
    fs::create_directory(root / "out");

    std::string load;
    std::getline(std::ifstream("/proc/loadavg"), load);
    const int cores = std::max(1, QThread::idealThreadCount());
    std::printf("load average at the start: %s; %d cores\n", load.c_str(), cores);
    // Each figure is the better of two runs, so a burst of other work weighs less.
    double best[2] = {1e300, 1e300};
    const int workers[2] = {1, cores};
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < 2; ++i) {
            const double seconds = timeRun(settings, sources, workers[i]);
            if (seconds < 0) {
                std::fprintf(stderr, "a file did not render\n");
                return 1;
            }
            best[i] = std::min(best[i], seconds);
        }
    }
    const double audio = fileCount * fileSeconds;
    for (int i = 0; i < 2; ++i)
        std::printf("%d worker%s: %6.1f s  (%.0fx real time)\n", workers[i], workers[i] == 1 ? " " : "s", best[i],
                    audio / best[i]);
    std::printf("speed-up with %d workers: %.2fx\n", cores, best[0] / best[1]);
    return 0;
}
