// SPDX-License-Identifier: GPL-3.0-or-later
// Options for what an output carries beyond the mix: tags, the copies' level relative to
// each source, and the limiter.
#pragma once

#include "engine/render_settings.h"

#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace cli {

// Declares these options on `app`, writing into `settings`.
void addOutputOptions(CLI::App& app, engine::RenderSettings& settings);

// The arguments (argv[0] included) for the parse: a --limit that a number does not follow
// gets the default ceiling attached, so the file name after it stays a file.
std::vector<std::string> withLimitValuesAttached(int argc, const char* const* argv);

}  // namespace cli
