// SPDX-License-Identifier: GPL-3.0-or-later
// The command line's render of every source: checks the settings as the window does, then
// renders on the engine's render run, one file render per worker, and cleans up after an
// interrupt.
#pragma once

#include "cli/console.h"
#include "cli/exit_status.h"
#include "cli/options.h"

#include <atomic>

namespace cli {

// Renders `options.files`. Returns exitOk when every file rendered (or was skipped because
// its output exists), exitSomeFailed when any source could not be opened, any output could
// not be written or any source was passed over (each reported), exitSettings for a
// settings error (reported; nothing rendered, nothing created), exitOutOfMemory when
// memory ran out for the watermark, a file or the run (reported), exitForSignal once
// `interrupt` holds a signal's number: unfinished outputs and what was made for them are
// removed, finished ones are kept and listed.
int runRender(Options options, Console& console, const std::atomic<int>& interrupt);

}  // namespace cli
