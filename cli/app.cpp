// The command line's program: parsing, Ctrl+C, the batch.
#include "cli/app.h"

#include "cli/batch.h"
#include "cli/merge.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace cli {

namespace {

std::atomic<bool> interrupted {false};
static_assert(std::atomic<bool>::is_always_lock_free, "the signal handler stores to it");

extern "C" void onInterrupt(int) { interrupted.store(true); }

}  // namespace

int run(int argc, const char* const* argv) {
    ParseResult parsed = parseOptions(argc, argv);
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "sonoglyph-cli: %s\n", parsed.error.c_str());
        return exitSettings;
    }
    if (!parsed.output.empty()) {
        std::fputs(parsed.output.c_str(), stdout);
        return exitOk;
    }
    struct sigaction action { };
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);

    Console console(stderr, parsed.options.quiet, ::isatty(STDERR_FILENO) == 1);
    if (parsed.options.mergeGap) return runMerge(std::move(parsed.options), console, interrupted);
    return runBatch(std::move(parsed.options), console, interrupted);
}

}  // namespace cli
