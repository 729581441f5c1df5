// SPDX-License-Identifier: GPL-3.0-or-later
// Options for the watermark files: one or several, each with its own gain, and how they
// take turns over a source's copies.
#pragma once

#include "engine/render_settings.h"

#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace cli {

// What the watermark options said, applied over a preset's once the parse is done.
struct WatermarkChoices {
    std::vector<std::string> files;  // -w in order; none: the preset's
    std::vector<double> gainsDb;     // --watermark-gain in order, the n-th for the n-th file
};

// Declares -w/--watermark, --watermark-gain and --rotate on `app`.
void addWatermarkOptions(CLI::App& app, WatermarkChoices& choices, engine::RenderSettings& settings);

// The files and gains onto `settings`: given files replace the preset's list, given gains
// go to the files in order. An error text when there are more gains than files or more
// files than a source's copies take turns from; else empty.
std::string applyWatermarkChoices(const WatermarkChoices& choices, engine::RenderSettings& settings);

}  // namespace cli
