// SPDX-License-Identifier: GPL-3.0-or-later
// Runs the built sonoglyph-cli as a child process, its standard output and error into a log.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <sys/types.h>
#include <vector>

namespace clitest {

struct Outcome {
    int status = -1;     // the exit status; -1 when a signal ended it
    std::string output;  // standard output and error together
};

// Starts the program with `args`, writing both its outputs to `log`; with
// `addressSpaceLimit` (bytes, as `ulimit -v` sets it) when that is not 0.
pid_t spawn(const std::vector<std::string>& args, const std::string& log, std::uint64_t addressSpaceLimit = 0);
// Waits for `pid` and reads its log.
Outcome finish(pid_t pid, const std::string& log);
// The same for a run that may hang: after `limit` the program is killed, and the outcome
// says so (status -1, "still running after N s" appended to the output).
Outcome finishWithin(pid_t pid, const std::string& log, std::chrono::seconds limit);

}  // namespace clitest
