// SPDX-License-Identifier: GPL-3.0-or-later
// The waveform strip on a one-hour MP3, as the window shows it: how soon after the
// selection the outline is drawn (sampled) and how soon it is exact, and the longest the
// window's event loop waited meanwhile. Give a file to time that one instead.
#include "engine/copy_schedule.h"
#include "shell/waveform_loader.h"
#include "shell/widgets/waveform_strip.h"
#include "test_audio.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <filesystem>

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    fs::path path;
    const fs::path made = fs::temp_directory_path() / "sonoglyph-bench-hour.mp3";
    if (argc > 1) {
        path = argv[1];
    } else {
        path = made;
        std::printf("making one hour of MP3 (44100 Hz stereo)...\n");
        if (!testing_support::writeTone(path, 3600, 44100, 2, 440, 0.3, testing_support::Format::mp3)) return 1;
    }

    shell::WaveformStrip strip;
    strip.resize(926, 50);
    strip.show();
    shell::WaveformLoader loader;
    engine::RenderSettings settings;
    QElapsedTimer sinceSelection;
    double drawn = -1, exact = -1;
    QObject::connect(&loader, &shell::WaveformLoader::outlineChanged, [&](const engine::WaveformOverview& outline) {
        strip.setOutline(outline);
        std::vector<double> starts;
        for (const engine::CopyPlace& place : engine::copyPlaces(settings, {outline.seconds, {2.0}, "long.mp3", {}}))
            starts.push_back(place.start);
        const std::size_t count = starts.size();
        strip.setCopies(std::move(starts), std::vector<double>(count, 2.0), false);
        strip.repaint();  // drawn now, as the window would at its next paint
        if (drawn < 0) drawn = sinceSelection.nsecsElapsed() / 1e9;
        if (outline.complete()) {
            exact = sinceSelection.nsecsElapsed() / 1e9;
            app.quit();
        }
    });
    // A tick every millisecond: the longest gap between two is the longest the window waited.
    QElapsedTimer sinceTick;
    double longestWait = 0;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        longestWait = std::max(longestWait, sinceTick.nsecsElapsed() / 1e6);
        sinceTick.restart();
    });
    QTimer::singleShot(0, [&] {
        sinceTick.start();
        tick.start(1);
        sinceSelection.start();
        loader.load(path.string());
    });
    app.exec();
    std::printf("%s: outline drawn %.3f s after selection, exact after %.1f s; longest event-loop wait %.1f ms\n",
                path.filename().c_str(), drawn, exact, longestWait);
    if (argc <= 1) fs::remove(made);
    return drawn >= 0 ? 0 : 1;
}
