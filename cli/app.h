// SPDX-License-Identifier: GPL-3.0-or-later
// The command line's whole program: arguments in, exit status out.
#pragma once

namespace cli {

// Parses the arguments, takes SIGINT, SIGTERM and SIGHUP as a request to stop, and runs
// the batch. Returns the exit status (0, 1, 2, 3 when memory ran out, or 128 + the signal;
// see exit_status.h); memory running out anywhere ends in a message, never an abort.
int run(int argc, const char* const* argv);

}  // namespace cli
