// SPDX-License-Identifier: GPL-3.0-or-later
// The waveform strip's outline of a one-hour MP3: how soon the sampled outline is there
// and how long the exact one takes, on the reading thread. Give a file to time that one.
#include "engine/waveform_overview.h"
#include "test_audio.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

namespace {

double since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    fs::path path;
    const fs::path made = fs::temp_directory_path() / "sonoglyph-bench-hour.mp3";
    if (argc > 1) {
        path = argv[1];
    } else {
        path = made;
        std::printf("making one hour of MP3 (44100 Hz stereo)...\n");
        if (!testing_support::writeTone(path, 3600, 44100, 2, 440, 0.3, testing_support::Format::mp3)) return 1;
    }
    const std::atomic<bool> go {false};
    const auto start = std::chrono::steady_clock::now();
    const auto reader = engine::WaveformReader::open(path, 2048);
    if (!reader) {
        std::fprintf(stderr, "cannot open %s\n", path.c_str());
        return 1;
    }
    const double opened = since(start);
    reader->sampleColumns(1024, 4, go);
    const double sampled = since(start);
    while (!reader->readExactly(1 << 20, go) && !reader->overview().complete()) { }
    const double exact = since(start);
    std::printf("%.0f s of audio: opened in %.3f s, sampled outline in %.3f s, exact outline in %.1f s\n",
                reader->overview().seconds, opened, sampled, exact);
    if (argc <= 1) fs::remove(made);
    return 0;
}
