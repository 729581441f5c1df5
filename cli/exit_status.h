// SPDX-License-Identifier: GPL-3.0-or-later
// The command line's exit statuses, an interface scripts rely on.
#pragma once

namespace cli {

enum ExitStatus { exitOk = 0, exitSomeFailed = 1, exitSettings = 2 };

// The shell's status for a program ended by signal `signal`: 130 for SIGINT, 143 for SIGTERM.
constexpr int exitForSignal(int signal) { return 128 + signal; }

}  // namespace cli
