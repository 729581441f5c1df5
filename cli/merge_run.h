// SPDX-License-Identifier: GPL-3.0-or-later
// The command line's merge (--merge GAP): the window's checks, then every source
// rendered with its copies on the workers (or taken as it is with --no-watermark) and
// joined into one file by the engine's render run.
#pragma once

#include "cli/console.h"
#include "cli/exit_status.h"
#include "cli/options.h"

#include <atomic>

namespace cli {

// Merges `options.files` into one output; the exit statuses of runRender. A source that
// cannot be opened or rendered is named and fails the run (exitSomeFailed), while the
// merged file holds every other one. An interrupt removes the unfinished merge and every
// intermediate.
int runMerge(Options options, Console& console, const std::atomic<int>& interrupt);

}  // namespace cli
