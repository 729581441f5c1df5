// SPDX-License-Identifier: GPL-3.0-or-later
// Options for each copy's shape in the mix: its fades, the music ducked under it, and its
// level from the music around it.
#pragma once

#include "engine/render_settings.h"

#include <string>

namespace CLI {
class App;
}

namespace cli {

// Declares these options on `app`, writing into `settings`.
void addCopyShapeOptions(CLI::App& app, engine::RenderSettings& settings);

// An option given without the one it refines ("--per-copy needs --tag-level"), in words, or
// the empty text. A preset may give the other one.
std::string copyShapeProblem(const CLI::App& app, const engine::RenderSettings& settings);

}  // namespace cli
