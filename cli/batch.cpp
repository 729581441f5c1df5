// The batch on the command line: the runner's reports become console lines and report
// lines; a signal cancels the runner at the next block.
#include "cli/batch.h"

#include "cli/report.h"
#include "cli/settings_check.h"

#include "engine/batch_runner.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <optional>
#include <utility>

namespace cli {

namespace {

// Drives one batch from checked settings to exit status, turning the runner's callbacks into
// console lines and optional report entries. runBatch opens the report, builds the feedback, hands
// it to the runner and links the two with setRunner before run starts. While a file renders, its
// messages collect in the worker's slot; fileEnded turns them into the reason for its report
// entry. The interrupt number is read in block() to cancel the runner, and again after the run to
// choose the exit status.
class BatchConsole final : public engine::BatchFeedback {
public:
    // A worker count of zero or less still gets one slot, so slot 0 exists.
    BatchConsole(Console& console, Report* report, int workers, const std::atomic<int>& interrupt)
        : console_(console), report_(report), slots_(static_cast<std::size_t>(std::max(1, workers))),
          interrupt_(interrupt) { }
    void setRunner(engine::BatchRunner& runner) { runner_ = &runner; }

    void sourceSkipped(const std::string& source, const engine::SkippedSource& skipped,
                       const std::string& reason) override {
        // An existing output is a note, which quiet silences, and has a fixed wording in the
        // report; other skips are printed even when quiet.
        const bool exists = skipped.reason == engine::SkipReason::outputExists;
        if (exists)
            console_.note("skipped " + source + ": " + reason);
        else
            console_.error("skipped " + source + ": " + reason);
        if (report_) report_->add(skippedEntry(source, skipped.output, exists ? "output exists" : reason));
    }
    void fileBegun(int slot, int, int count, const std::string& source) override {
        // Workers can begin files at the same time, and a second begin would reset the console's
        // ended count and clock. It has to come before fileStarted, because no bar is drawn while
        // the total is 0.
        std::call_once(begun_, [&] { console_.begin(count); });
        // Drops the previous file's box and message, which would otherwise be reported as this
        // file's reason.
        slots_[slot] = {};
        slots_[slot].started = std::chrono::steady_clock::now();
        console_.fileStarted(slot, source);
    }
    void fileEnded(int slot, const std::string& source, engine::RenderOutcome outcome,
                   const engine::Engine& engine) override {
        console_.fileEnded(slot);
        Slot& state = slots_[slot];
        const auto& box = state.errorBox;
        std::string reason = state.lastMessage;
        // The error code replaces the last message as the reason; with no box it falls back to
        // code 0. Outcomes without a branch here keep the last message.
        if (outcome == engine::RenderOutcome::sourceFailed) {
            const auto code = static_cast<audio::ErrorCode>(box ? box->second : 0);
            const std::string why = engine::audioErrorText(code);
            reason = "cannot open: " + why;
            console_.error("cannot open " + source + ": " + why + " (" + (box ? box->first : "") + " error code "
                           + std::to_string(box ? box->second : 0) + ")");
        } else if (outcome == engine::RenderOutcome::rendered) {
            // Something said during a render that succeeded is not a reason for failure.
            reason.clear();
        } else if (outcome == engine::RenderOutcome::cancelled) {
            reason = "interrupted";
        }
        if (report_)
            report_->add(outcomeEntry(source, engine.outputName(source, engine.outputExtension()), outcome, engine,
                                      std::move(reason), std::chrono::steady_clock::now() - state.started));
    }
    // Printed by fileEnded, if the source failed; a later box for the same file replaces this one.
    void errorBox(int slot, const std::string&, const std::string& text, int errorCode) override {
        slots_[slot].errorBox.emplace(text, errorCode);
    }
    void message(int slot, const std::string& text) override {
        slots_[slot].lastMessage = text;
        console_.error(text);
    }
    // Goes through message() so that the text also becomes the file's reason in the report.
    void outputError(int slot, const std::string& path, const std::string& reason) override {
        message(slot, "cannot write " + path + ": " + reason);
    }
    void destination(int, const std::string&) override { }
    void fileProgress(int slot, int percent) override { console_.fileProgress(slot, percent); }
    // The console's hook runs first, so a signal number stored during it is acted on at this same
    // block.
    void block(int) override {
        console_.block();
        if (interrupt_.load() != 0 && runner_) runner_->cancel();
    }

private:
    // What one worker's current file has said; each slot is touched by its worker only.
    struct Slot {
        std::optional<std::pair<std::string, int>> errorBox;
        std::string lastMessage;
        std::chrono::steady_clock::time_point started;
    };

    Console& console_;
    Report* report_;
    std::vector<Slot> slots_;
    const std::atomic<int>& interrupt_;
    // Not owned, and null until setRunner: the runner's constructor needs this object, so the link
    // back can only be made afterwards.
    engine::BatchRunner* runner_ = nullptr;
    std::once_flag begun_;
};

}  // namespace

int runBatch(Options options, Console& console, const std::atomic<int>& interrupt) {
    for (const std::string& skipped : options.skipped)
        console.error("skipped " + skipped);

    OptionSettings settings(options);
    const engine::RunCheck check = checkSettings(options, settings, console);
    if (!check.ok) return exitSettings;
    std::optional<Report> report;
    if (options.report) {
        report.emplace(*options.report);
        if (const std::string error = report->error(); !error.empty()) {
            console.error(error);
            std::error_code ec;
            // Takes back the folder only if the check made it; remove() deletes no folder that has
            // something in it, and ec keeps a failure from throwing.
            if (check.outputDirCreated) std::filesystem::remove(settings.outputDirectory(), ec);
            return exitSettings;
        }
        for (const auto& [source, why] : options.rejected)
            report->add(skippedEntry(source, "", why));
    }

    BatchConsole feedback(console, report ? &*report : nullptr, options.jobs, interrupt);
    engine::BatchRunner runner(
        settings, feedback, {.workers = options.jobs, .skipExisting = options.skipExisting, .removeUnfinished = true});
    feedback.setRunner(runner);
    const auto started = std::chrono::steady_clock::now();
    const engine::BatchResult result = runner.run(options.files);
    // Read once, so that the report, the messages and the exit status agree even if a signal
    // arrives while they are written. A signal that came after the last block still decides the
    // status.
    const int signal = interrupt.load();

    int failed = result.failed;
    if (report) {
        report->finish(options.shard ? options.shard->text() : "1/1", signal != 0);
        // A report that could not be written counts as one more failure, so a run that rendered
        // everything still ends with exitSomeFailed.
        if (const std::string error = report->error(); !error.empty()) {
            console.error(error);
            failed += 1;
        }
    }
    if (signal != 0) {
        console.error("interrupted: unfinished outputs removed, " + std::to_string(result.rendered.size())
                      + " finished output(s) kept");
        for (const auto& [source, output] : result.rendered)
            console.note("kept " + output);
        return exitForSignal(signal);
    }
    // Sources passed over fail the run, except those whose output exists (a resumed run).
    std::size_t existing = 0;
    for (const engine::SkippedSource& skipped : result.skipped)
        if (skipped.reason == engine::SkipReason::outputExists) ++existing;
    // With 2 skipped arguments and 3 sources skipped by the runner, 1 of them for an existing
    // output, this is 2 + 3 - 1 = 4; the summary says 5 skipped (1: output exists) and the run
    // ends with exitSomeFailed.
    const std::size_t passedOver = options.skipped.size() + result.skipped.size() - existing;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    char summary[200];
    std::snprintf(summary, sizeof summary, "%zu rendered, %d failed, %zu skipped (%zu: output exists) in %.1f s",
                  result.rendered.size(), failed, passedOver + existing, existing, seconds);
    console.note(summary);
    return failed > 0 || passedOver > 0 ? exitSomeFailed : exitOk;
}

}  // namespace cli
