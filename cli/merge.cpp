// The merge on the command line, over the engine's batch runner.
#include "cli/merge.h"

#include "cli/batch.h"
#include "cli/settings_check.h"

#include "engine/batch_runner.h"

#include <csignal>

namespace cli {

namespace {

// The run's reports go to the console; an interrupt cancels the runner at the next block.
class MergeFeedback final : public engine::BatchFeedback {
public:
    // The console and the interrupt flag are held by reference, so both must outlive this object.
    MergeFeedback(Console& console, const std::atomic<int>& interrupt) : console_(console), interrupt_(interrupt) { }
    // Runner and feedback need each other: the runner takes the feedback when constructed, so its
    // own address can only be handed over afterwards. Until then `runner_` is null, which `block`
    // checks for.
    void setRunner(engine::BatchRunner& runner) { runner_ = &runner; }

    void fileBegun(int slot, int, int, const std::string& source) override { console_.fileStarted(slot, source); }
    // The outcome is ignored here; `runMerge` takes the number of failures from the batch result
    // instead.
    void fileEnded(int slot, const std::string&, engine::RenderOutcome, const engine::Engine&) override {
        console_.fileEnded(slot);
    }
    void errorBox(int, const std::string& source, const std::string& text, int errorCode) override {
        console_.error(source + ": " + text + " (error code " + std::to_string(errorCode) + ")");
    }
    void message(int, const std::string& text) override { console_.error(text); }
    void outputError(int, const std::string& path, const std::string& reason) override {
        console_.error("cannot write " + path + ": " + reason);
    }
    void destination(int, const std::string&) override { }
    void fileProgress(int slot, int percent) override { console_.fileProgress(slot, percent); }
    // An interrupt only sets a number, which is polled here; the cancel therefore waits for the
    // next block to be reported.
    void block(int) override {
        console_.block();
        if (interrupt_.load() != 0 && runner_) runner_->cancel();
    }
    // The joining step belongs to no single source, so it is shown as a file called "merging" on
    // slot 0.
    void mergeBegun() override { console_.fileStarted(0, "merging"); }

private:
    Console& console_;
    const std::atomic<int>& interrupt_;
    engine::BatchRunner* runner_ = nullptr;
};

}  // namespace

int runMerge(Options options, Console& console, const std::atomic<int>& interrupt) {
    for (const std::string& skipped : options.skipped)
        console.error("skipped " + skipped);
    OptionSettings settings(options);
    if (!checkSettings(options, settings, console).ok) return exitSettings;
    // Counts accepted sources only; the skipped arguments reported above are not in `files`.
    const int count = static_cast<int>(options.files.size());

    MergeFeedback feedback(console, interrupt);
    engine::BatchRunner runner(settings, feedback, {.workers = options.jobs, .removeUnfinished = true});
    feedback.setRunner(runner);
    console.begin(count);
    const engine::BatchResult result = runner.run(options.files);
    // The flag is read again after the run, so a signal that no block noticed still ends in the
    // interrupted status. A cancelled run with no signal recorded is reported as SIGINT.
    if (const int signal = interrupt.load(); result.cancelled || signal != 0) {
        console.error("interrupted: nothing merged");
        return exitForSignal(signal != 0 ? signal : SIGINT);
    }
    if (result.merge.outcome != engine::RenderOutcome::rendered) {
        console.error("nothing merged: no source could be rendered");
        return exitSomeFailed;
    }
    console.note("merged " + std::to_string(count - result.failed) + " of " + std::to_string(count) + " into "
                 + result.merge.output);
    // A merged file can exist and the status still be a failure: with 5 sources and 1 failed, the
    // note says "merged 4 of 5" and exitSomeFailed is returned.
    return result.failed > 0 ? exitSomeFailed : exitOk;
}

}  // namespace cli
