// Options for what an output carries beyond the mix: tags, the copies' level relative to
// each source, and the limiter.
#pragma once

#include "cli/options.h"

namespace CLI {
class App;
}

namespace cli {

// Declares these options on `app`, writing into `options`.
void addOutputOptions(CLI::App& app, Options& options);

}  // namespace cli
