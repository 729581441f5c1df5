// SPDX-License-Identifier: GPL-3.0-or-later
// The command line's exit statuses, an interface scripts rely on.
#pragma once

namespace cli {

// exitOutOfMemory: memory ran out (the watermark, a file, the merge or the run's set-up);
// what was finished is kept, and each failure was said.
enum ExitStatus { exitOk = 0, exitSomeFailed = 1, exitSettings = 2, exitOutOfMemory = 3 };

// The shell's status for a program ended by signal `signal`: 130 for SIGINT, 143 for SIGTERM.
constexpr int exitForSignal(int signal) { return 128 + signal; }

}  // namespace cli
