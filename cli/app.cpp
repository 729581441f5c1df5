// SPDX-License-Identifier: GPL-3.0-or-later
// The command line's program: parsing, Ctrl+C, the render or the merge.
#include "cli/app.h"

#include "cli/merge_run.h"
#include "cli/render_run.h"
#include "cli/terminal_text.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <new>
#include <unistd.h>

namespace cli {

namespace {

// The number of the signal that asked the run to stop; 0 while none has.
std::atomic<int> interrupted {0};
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler stores to it");

extern "C" void onInterrupt(int signal) { interrupted.store(signal); }

}  // namespace

namespace {

int runChecked(int argc, const char* const* argv) {
    ParseResult parsed = parseOptions(argc, argv);
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "sonoglyph-cli: %s\n", terminalText(parsed.error).c_str());
        return exitSettings;
    }
    if (!parsed.output.empty()) {
        std::fputs(parsed.output.c_str(), stdout);
        return exitOk;
    }
    struct sigaction action { };
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    // Ctrl+C, and what service managers, `timeout` and a closed terminal send.
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
        sigaction(signal, &action, nullptr);

    Console console(stderr, parsed.options.quiet, ::isatty(STDERR_FILENO) == 1);
    if (parsed.options.settings.merge) return runMerge(std::move(parsed.options), console, interrupted);
    return runRender(std::move(parsed.options), console, interrupted);
}

}  // namespace

int run(int argc, const char* const* argv) {
    try {
        return runChecked(argc, argv);
    } catch (const std::bad_alloc&) {
        // Where no step of the run could say it itself (the options, a huge argument list);
        // the run's own steps say what they were doing, and keep what they finished.
        std::fputs("sonoglyph-cli: not enough memory to go on\n", stderr);
        return exitOutOfMemory;
    }
}

}  // namespace cli
