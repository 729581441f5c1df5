// SPDX-License-Identifier: GPL-3.0-or-later
// The render run on the command line: the settings checked, the report opened, every
// source rendered on the runner, then the summary and the exit status.
#include "cli/render_run.h"

#include "cli/console_feedback.h"
#include "cli/report.h"
#include "cli/settings_check.h"

#include "engine/render_run.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>

namespace cli {

int runRender(Options options, Console& console, const std::atomic<int>& interrupt) {
    for (const std::string& skipped : options.skipped)
        console.error("skipped " + skipped);
    // Keys of the preset it could not use are settings, not sources: they count in no total.
    for (const std::string& note : options.presetNotes)
        console.error("skipped " + note);

    const engine::RunCheck check = checkSettings(options, console);
    if (!check.ok) return check.outOfMemory ? exitOutOfMemory : exitSettings;
    const std::vector<std::string> otherReads = otherReadsOf(options);
    std::optional<Report> report;
    if (options.report) {
        // Checked before it is opened: opening it empties whatever it names.
        std::string error
            = reportConflict(*options.report, engine::runFilesOf(options.settings, options.files, otherReads));
        if (error.empty()) {
            report.emplace(*options.report);
            error = report->error();
        }
        if (!error.empty()) {
            console.error(error);
            std::error_code ec;
            if (check.outputDirCreated) std::filesystem::remove(options.settings.outputDirectory, ec);
            return exitSettings;
        }
        for (const auto& [source, why] : options.rejected)
            report->add(skippedEntry(source, "", why));
    }

    ConsoleFeedback feedback(console, report ? &*report : nullptr, options.jobs, interrupt,
                             ConsoleFeedback::OpenErrors::atFileEnd);
    engine::RenderRun runner(options.settings, feedback,
                             {.workers = options.jobs,
                              .skipExisting = options.skipExisting,
                              .removeUnfinished = true,
                              .otherReads = otherReads});
    feedback.setRunner(runner);
    const auto started = std::chrono::steady_clock::now();
    const engine::RunResult result = runner.run(options.files);
    const int signal = interrupt.load();

    // A report that could not be written to its end fails the run, but no source: each is
    // counted as it went.
    bool reportFailed = false;
    if (report) {
        report->finish(options.shard ? options.shard->text() : "1/1", signal != 0);
        if (const std::string error = report->error(); !error.empty()) {
            console.error(error);
            reportFailed = true;
        }
    }
    if (signal != 0) {
        console.error("interrupted: unfinished outputs removed, " + std::to_string(result.rendered.size())
                      + " finished output(s) kept");
        for (const auto& [source, output] : result.rendered)
            console.note("kept " + output);
        return exitForSignal(signal);
    }
    // Sources passed over fail the run, except those whose output exists (a resumed run)
    // and earlier outputs listed beside their sources (a rendered folder given again).
    std::size_t existing = 0;
    std::size_t earlierOutputs = 0;
    for (const engine::SkippedSource& skipped : result.skipped) {
        if (skipped.reason == engine::SkipReason::outputExists) ++existing;
        if (skipped.reason == engine::SkipReason::earlierOutput) ++earlierOutputs;
    }
    const std::size_t passedOver = options.skipped.size() + result.skipped.size() - existing - earlierOutputs;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    const std::string earlierText
        = earlierOutputs > 0 ? ", " + std::to_string(earlierOutputs) + ": an earlier output" : std::string();
    char summary[240];
    std::snprintf(summary, sizeof summary,
                  "%zu rendered, %d failed, %zu skipped (%zu: output exists%s), %zu without a watermark copy in %.1f s",
                  result.rendered.size(), result.failed, passedOver + existing + earlierOutputs, existing,
                  earlierText.c_str(), result.withoutCopy.size(), seconds);
    console.note(summary);
    if (result.outOfMemory) return exitOutOfMemory;
    return result.failed > 0 || passedOver > 0 || reportFailed ? exitSomeFailed : exitOk;
}

}  // namespace cli
