// The batch runner: settings checks, the plan of jobs, the workers and the clean-up.
#include "cli/batch.h"

#include "cli/report.h"

#include "engine/engine.h"
#include "engine/setting_lists.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

namespace cli {

namespace {

namespace fs = std::filesystem;

std::string reasonOf(int code) {
    switch (static_cast<audio::ErrorCode>(code)) {
    case audio::ErrorCode::fileNotFound:
        return "file not found or not readable";
    case audio::ErrorCode::notAudio:
        return "not audio or an unsupported format";
    case audio::ErrorCode::corrupt:
        return "damaged or truncated audio";
    default:
        return "audio error";
    }
}

// The engine's voice for one worker: messages go to the console with their source.
class JobFeedback : public engine::RenderFeedback {
public:
    JobFeedback(Console& console, int slot, const std::atomic<bool>& interrupt)
        : console_(console), slot_(slot), interrupt_(interrupt) { }
    void attach(engine::Engine& engine) { engine_ = &engine; }
    void startSource() {
        errorBox_.reset();
        lastMessage_.clear();
    }
    std::optional<std::pair<std::string, int>> takeErrorBox() { return std::exchange(errorBox_, std::nullopt); }

    void message(const std::string& text) override {
        lastMessage_ = text;
        console_.error(text);
    }
    std::string takeLastMessage() { return std::exchange(lastMessage_, {}); }
    void errorBox(const std::string& text, int errorCode) override { errorBox_.emplace(text, errorCode); }
    void destination(const std::string&) override { }
    void fileProgress(int percent) override { console_.fileProgress(slot_, percent); }
    void processEvents() override {
        console_.block();
        if (interrupt_.load() && engine_) engine_->setCancelled(true);
    }

private:
    Console& console_;
    int slot_;
    const std::atomic<bool>& interrupt_;
    engine::Engine* engine_ = nullptr;
    std::optional<std::pair<std::string, int>> errorBox_;
    std::string lastMessage_;
};

// Sources that share an output name render one after another, in argument order, so
// the last one's output stands as it would with one job.
struct Job {
    std::vector<std::size_t> sources;
};

// Removes what a source's unfinished render left: its files, then its folders if empty.
void removeCreated(const engine::Engine& engine) {
    std::error_code ec;
    for (const std::string& file : engine.createdFiles())
        fs::remove(file, ec);
    for (auto dir = engine.createdDirs().rbegin(); dir != engine.createdDirs().rend(); ++dir)
        if (fs::is_directory(*dir, ec) && fs::is_empty(*dir, ec)) fs::remove(*dir, ec);
}

// Settings checks in the window's order. Empty when the batch may start.
std::optional<int> checkSettings(Options& options, engine::Engine& engine, Console& console) {
    if (!engine.checkWatermarkFile(options.watermark)) return exitSettings;
    if (options.suffix.empty()) {
        options.suffix = engine::defaultSuffix;
        console.error("Output file suffix field can't be empty, using default: \"" + options.suffix + "\"");
    }
    if (options.outputDir) {
        const std::string& dir = *options.outputDir;
        if (dir.empty()) {
            console.error("Please choose output directory");
            return exitSettings;
        }
        std::error_code ec;
        if (!fs::is_directory(dir, ec) && !fs::create_directory(dir, ec)) {
            console.error("Output directory " + dir + " does not exist");
            return exitSettings;
        }
    }
    // A shard may rightly hold none of the listed sources.
    if (options.files.empty() && options.otherShards == 0) {
        console.error("No files in the list");
        return exitSettings;
    }
    return std::nullopt;
}

}  // namespace

int runBatch(Options options, Console& console, const std::atomic<bool>& interrupt) {
    for (const std::string& skipped : options.skipped)
        console.error("skipped " + skipped);

    OptionSettings settings(options);
    JobFeedback planFeedback(console, 0, interrupt);
    engine::Engine planner(settings, planFeedback);
    if (const auto status = checkSettings(options, planner, console)) return *status;
    // The watermark must be readable once here, or no worker could read it either.
    if (!planner.readWatermarkFile(options.watermark)) return exitSettings;
    std::optional<Report> report;
    if (options.report) {
        report.emplace(*options.report);
        if (const std::string error = report->error(); !error.empty()) {
            console.error(error);
            return exitSettings;
        }
        for (const auto& [source, why] : options.rejected)
            report->add(skippedEntry(source, "", why));
    }

    // Plan: skip existing outputs, group sources by output name.
    const std::string ext = planner.outputExtension();
    std::vector<Job> jobs;
    std::map<std::string, std::size_t> jobOfOutput;
    int skippedExisting = 0;
    for (std::size_t i = 0; i < options.files.size(); ++i) {
        const std::string output = planner.outputName(options.files[i], ext);
        std::error_code ec;
        if (options.skipExisting && fs::exists(output, ec)) {
            console.note("skipped " + options.files[i] + ": " + output + " exists");
            if (report) report->add(skippedEntry(options.files[i], output, "output exists"));
            ++skippedExisting;
            continue;
        }
        const auto [it, isNew] = jobOfOutput.emplace(output, jobs.size());
        if (isNew) jobs.emplace_back();
        jobs[it->second].sources.push_back(i);
    }

    const int total = static_cast<int>(options.files.size()) - skippedExisting;
    console.begin(total);
    const auto started = std::chrono::steady_clock::now();
    std::atomic<std::size_t> nextJob {0};
    std::mutex resultsMutex;
    std::vector<std::pair<std::size_t, std::string>> finished;  // source index, output
    int failed = 0;

    auto worker = [&](int slot) {
        JobFeedback feedback(console, slot, interrupt);
        engine::Engine engine(settings, feedback);
        feedback.attach(engine);
        engine.deriveOutputChannels();
        engine.deriveOutputRate();
        engine.readWatermarkFile(options.watermark);
        for (std::size_t j; !interrupt.load() && (j = nextJob++) < jobs.size();) {
            for (const std::size_t source : jobs[j].sources) {
                if (interrupt.load()) break;
                const std::string& path = options.files[source];
                engine.beginRun();
                feedback.startSource();
                console.fileStarted(slot, path);
                const auto fileStarted = std::chrono::steady_clock::now();
                const engine::RenderOutcome outcome = engine.renderFile(path);
                const auto box = feedback.takeErrorBox();
                console.fileEnded(slot);
                if (report) {
                    std::string reason = feedback.takeLastMessage();
                    if (outcome == engine::RenderOutcome::sourceFailed)
                        reason = "cannot open: " + reasonOf(box ? box->second : 0);
                    else if (outcome == engine::RenderOutcome::rendered)
                        reason = box ? "the watermark could not be decoded; rendered without it" : "";
                    else if (outcome == engine::RenderOutcome::cancelled)
                        reason = "interrupted";
                    report->add(outcomeEntry(path, planner.outputName(path, ext), outcome, engine, std::move(reason),
                                             std::chrono::steady_clock::now() - fileStarted));
                }
                std::lock_guard lock(resultsMutex);
                switch (outcome) {
                case engine::RenderOutcome::rendered:
                    finished.emplace_back(source, engine.createdFiles().back());
                    if (box)
                        console.error(path + ": the watermark could not be decoded (" + box->first + " error code "
                                      + std::to_string(box->second) + "); rendered without it");
                    break;
                case engine::RenderOutcome::sourceFailed:
                    ++failed;
                    console.error("cannot open " + path + ": " + reasonOf(box ? box->second : 0) + " ("
                                  + (box ? box->first : "") + " error code " + std::to_string(box ? box->second : 0)
                                  + ")");
                    break;
                case engine::RenderOutcome::outputFailed:
                    ++failed;
                    removeCreated(engine);
                    break;
                case engine::RenderOutcome::cancelled:
                case engine::RenderOutcome::previewed:
                    removeCreated(engine);
                    break;
                }
            }
        }
    };
    const int workers = std::max(1, std::min<int>(options.jobs, static_cast<int>(jobs.size())));
    std::vector<std::thread> threads;
    for (int slot = 1; slot < workers; ++slot)
        threads.emplace_back(worker, slot);
    worker(0);
    for (std::thread& t : threads)
        t.join();

    std::sort(finished.begin(), finished.end());
    if (report) {
        report->finish(options.shard ? options.shard->text() : "1/1", interrupt.load());
        if (const std::string error = report->error(); !error.empty()) {
            console.error(error);
            failed += 1;
        }
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    if (interrupt.load()) {
        console.error("interrupted: unfinished outputs removed, " + std::to_string(finished.size())
                      + " finished output(s) kept");
        for (const auto& [source, output] : finished)
            console.error("kept " + output);
        return exitInterrupted;
    }
    char summary[160];
    std::snprintf(summary, sizeof summary, "%zu rendered, %d failed, %d skipped (output exists) in %.1f s",
                  finished.size(), failed, skippedExisting, seconds);
    console.note(summary);
    return failed > 0 ? exitSomeFailed : exitOk;
}

}  // namespace cli
