// SPDX-License-Identifier: GPL-3.0-or-later
// Where the watermark's copies start over a source: the one schedule the render, the
// preview and the window's waveform strip all follow.
#pragma once

#include "engine/render_settings.h"

#include <vector>

namespace engine {

// The start of each copy, in seconds from the source's start and in order, of a
// watermark `watermarkLength` seconds long over a source `sourceLength` seconds long, as
// `settings` place them (first insertion, repeat interval, keep-length). Empty when
// insertion is off or no copy fits.
std::vector<double> copyStartTimes(const RenderSettings& settings, double sourceLength, double watermarkLength);

// Where the first copy goes, whether or not it fits.
double firstCopyTime(const RenderSettings& settings);

}  // namespace engine
