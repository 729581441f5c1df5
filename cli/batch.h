// The command line's batch: checks the settings as the window does, then renders every
// source on the engine's batch runner, one engine per worker, and cleans up after an
// interrupt.
#pragma once

#include "cli/console.h"
#include "cli/options.h"

#include <atomic>

namespace cli {

enum ExitStatus { exitOk = 0, exitSomeFailed = 1, exitSettings = 2 };

// The shell's status for a program ended by signal `signal`: 130 for SIGINT, 143 for SIGTERM.
constexpr int exitForSignal(int signal) { return 128 + signal; }

// Renders `options.files`. Returns exitOk when every file rendered (or was skipped because
// its output exists), exitSomeFailed when any source could not be opened, any output could
// not be written or any source was passed over (each reported), exitSettings for a
// settings error (reported; nothing rendered, nothing created), exitForSignal once
// `interrupt` holds a signal's number: unfinished outputs and what was made for them are
// removed, finished ones are kept and listed.
int runBatch(Options options, Console& console, const std::atomic<int>& interrupt);

}  // namespace cli
