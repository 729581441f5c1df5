// The command line's batch: checks the settings as the window does, then renders every
// source with one engine per worker thread and cleans up after an interrupt.
#pragma once

#include "cli/console.h"
#include "cli/options.h"

#include <atomic>

namespace cli {

enum ExitStatus { exitOk = 0, exitSomeFailed = 1, exitSettings = 2, exitInterrupted = 130 };

// Renders `options.files`. Returns exitOk when every file rendered (or was skipped as
// existing), exitSomeFailed when any source could not be opened or any output could not
// be written (each reported), exitSettings for a settings error (reported, nothing
// rendered), exitInterrupted once `interrupt` was set: unfinished outputs and what was
// made for them are removed, finished ones are kept and listed.
int runBatch(Options options, Console& console, const std::atomic<bool>& interrupt);

}  // namespace cli
