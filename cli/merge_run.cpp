// SPDX-License-Identifier: GPL-3.0-or-later
// The merge on the command line, over the engine's render run.
#include "cli/merge_run.h"

#include "cli/console_feedback.h"
#include "cli/settings_check.h"

#include "engine/render_run.h"

#include <csignal>

namespace cli {

int runMerge(Options options, Console& console, const std::atomic<int>& interrupt) {
    for (const std::string& skipped : options.skipped)
        console.error("skipped " + skipped);
    // Keys of the preset it could not use are settings, not sources: they count in no total.
    for (const std::string& note : options.presetNotes)
        console.error("skipped " + note);
    if (const engine::RunCheck check = checkSettings(options, console); !check.ok)
        return check.outOfMemory ? exitOutOfMemory : exitSettings;
    const int count = static_cast<int>(options.files.size());

    ConsoleFeedback feedback(console, nullptr, options.jobs, interrupt, ConsoleFeedback::OpenErrors::atOnce);
    engine::RenderRun runner(options.settings, feedback,
                             {.workers = options.jobs, .removeUnfinished = true, .otherReads = otherReadsOf(options)});
    feedback.setRunner(runner);
    console.begin(count);
    const engine::RunResult result = runner.run(options.files);
    if (const int signal = interrupt.load(); result.cancelled || signal != 0) {
        console.error("interrupted: nothing merged");
        return exitForSignal(signal != 0 ? signal : SIGINT);
    }
    // Named here, once the merge knows: its own opens have no file of their own to end.
    for (const auto& [source, why] : result.merge.leftOut)
        console.error("cannot open " + source + ": " + why + "; left out of the merge");
    if (result.merge.outcome != engine::RenderOutcome::rendered) {
        // A merge refused for its file's name has said why.
        console.error(result.merge.outcome == engine::RenderOutcome::outputFailed
                          ? "nothing merged"
                          : "nothing merged: no source could be rendered");
        return result.outOfMemory ? exitOutOfMemory : exitSomeFailed;
    }
    console.note("merged " + std::to_string(count - result.failed) + " of " + std::to_string(count) + " into "
                 + result.merge.output);
    if (result.outOfMemory) return exitOutOfMemory;
    // Arguments passed over are sources missing from the merged file, as in a render run.
    return result.failed > 0 || !options.skipped.empty() ? exitSomeFailed : exitOk;
}

}  // namespace cli
