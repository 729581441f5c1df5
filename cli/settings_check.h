// SPDX-License-Identifier: GPL-3.0-or-later
// The window's checks before a run, told on the console: shared by the render run and the merge.
#pragma once

#include "cli/console.h"
#include "cli/options.h"

#include "engine/run_checks.h"

namespace cli {

// Runs the checks of `options.settings`, each failure printed, with the command line's
// rules (see CheckRules). An empty suffix becomes the default, as the window does.
engine::RunCheck checkSettings(Options& options, Console& console);

}  // namespace cli
