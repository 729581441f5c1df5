// The window's checks before a run, told on the console: shared by the render run and the merge.
#pragma once

#include "cli/console.h"
#include "cli/options.h"

#include "engine/run_checks.h"

namespace cli {

// Runs the checks for `options` (their settings read through `settings`); each failure
// is printed; the command line's rules (see CheckRules). An empty suffix becomes the
// default, as the window does.
engine::RunCheck checkSettings(Options& options, OptionSettings& settings, Console& console);

}  // namespace cli
