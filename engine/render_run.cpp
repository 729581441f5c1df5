// SPDX-License-Identifier: GPL-3.0-or-later
// The render run: the plan of jobs, the workers, the merge.
#include "engine/render_run.h"

#include "engine/run_checks.h"
#include "files/private_folder.h"
#include "files/temporary_sweep.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <new>
#include <system_error>
#include <thread>
#include <utility>

namespace engine {

namespace {

// One thing a render said, kept for the run's summary; `box`: the audio library's error box.
struct Said {
    std::string text;
    bool box = false;
};

// A render's voice on one worker, passed on with the worker's slot and source, and kept
// for the run's result.
class WorkerFeedback final : public RenderFeedback {
public:
    WorkerFeedback(RunFeedback& to, int slot) : to_(to), slot_(slot) { }
    // A new source: what it says is kept from here on.
    void setSource(const std::string& source) {
        source_ = source;
        said_.clear();
    }
    // What was said since setSource (or since the start), in order.
    std::vector<Said> takeSaid() { return std::exchange(said_, {}); }

    void message(const std::string& text) override {
        keep(text, false);
        to_.message(slot_, text);
    }
    void errorBox(const std::string& text, int errorCode) override {
        keep(text + " (" + audioErrorText(static_cast<audio::ErrorCode>(errorCode)) + ", error code "
                 + std::to_string(errorCode) + ")",
             true);
        to_.errorBox(slot_, source_, text, errorCode);
    }
    void destination(const std::string& path) override { to_.destination(slot_, path); }
    void fileProgress(int percent) override { to_.fileProgress(slot_, percent); }
    void filePosition(double done, double length) override { to_.filePosition(slot_, done, length); }
    void processEvents() override { to_.block(slot_); }
    void outputError(const std::string& path, const std::string& reason) override {
        keep(cannotWriteText(path, reason), false);
        to_.outputError(slot_, path, reason);
    }
    void mergeBegun() override { to_.mergeBegun(); }
    void mergeEstimate(int index, int count, const std::string& name, const std::string& output) override {
        to_.mergeEstimate(index, count, name, output);
    }

private:
    // The source's own messages start with its path: the summary names it once.
    void keep(const std::string& text, bool box) {
        const std::string prefix = source_ + ": ";
        const bool named = !source_.empty() && text.starts_with(prefix);
        said_.push_back({named ? text.substr(prefix.size()) : text, box});
    }

    RunFeedback& to_;
    int slot_;
    std::string source_;
    std::vector<Said> said_;
};

// What `said` about `source` goes into the result: for a failure the last thing said is
// why, the rest are notes. An error box among the notes is about `boxIsAbout`.
void keepSaid(std::size_t source, std::vector<Said> said, bool failed, const std::string& boxIsAbout,
              RunResult& result) {
    if (failed) {
        result.failures.emplace_back(source, said.empty() ? std::string("failed") : said.back().text);
        if (!said.empty()) said.pop_back();
    }
    for (Said& line : said)
        result.notes.emplace_back(source, line.box ? boxIsAbout + line.text : std::move(line.text));
}

// By source, keeping the order in which each source's lines were said.
void sortBySource(std::vector<std::pair<std::size_t, std::string>>& lines) {
    std::stable_sort(lines.begin(), lines.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
}

void append(std::vector<std::string>& to, const std::vector<std::string>& from) {
    to.insert(to.end(), from.begin(), from.end());
}

}  // namespace

RenderRun::RenderRun(RenderSettings settings, RunFeedback& feedback, RunOptions options)
    : settings_(std::move(settings)), feedback_(feedback), options_(std::move(options)) { }

void RenderRun::cancel(bool keepCutShort) {
    // Whoever sees the cancel sees what to keep with it.
    keepCutShort_.store(keepCutShort);
    cancelled_.store(true);
    std::lock_guard lock(mutex_);
    for (const auto& [context, writesOutputs] : contexts_)
        passCancelTo(*context, writesOutputs);
}

void RenderRun::passCancelTo(RenderContext& context, bool writesOutputs) const {
    context.setKeepCutShort(writesOutputs && keepCutShort_.load());
    context.setCancelled(true);
}

void RenderRun::watch(RenderContext* context, bool writesOutputs) {
    std::lock_guard lock(mutex_);
    contexts_.emplace_back(context, writesOutputs);
}

void RenderRun::unwatch(RenderContext* context) {
    std::lock_guard lock(mutex_);
    std::erase_if(contexts_, [context](const auto& watched) { return watched.first == context; });
}

void RenderRun::keepOrRemove(const RenderContext& context, bool finished, RunResult& result) {
    if (!finished && options_.removeUnfinished) {
        removeCreated(context.createdFiles(), context.createdDirs());
        return;
    }
    append(result.createdFiles, context.createdFiles());
    append(result.createdDirs, context.createdDirs());
}

RunResult RenderRun::run(const std::vector<std::string>& sources) {
    RunResult result;
    files::forgetSweptFolders();  // each run clears what killed runs left in the folders it writes
    try {
        runSteps(sources, result);
    } catch (const std::bad_alloc&) {
        // Outside any one file: planning the run, reading the watermark, preparing the merge.
        result.outOfMemory = true;
        feedback_.message(0, "not enough memory to go on: the run stops");
    }
    result.cancelled = cancelled();
    return result;
}

void RenderRun::runSteps(const std::vector<std::string>& sources, RunResult& result) {
    const bool mergeMode = settings_.merge;
    const RunFiles files = runFilesOf(settings_, sources, options_.otherReads);
    if (mergeMode && !settings_.insertWatermark) {
        std::vector<std::size_t> indices(sources.size());
        for (std::size_t i = 0; i < indices.size(); ++i)
            indices[i] = i;
        if (!cancelled()) merge(sources, sources, {}, indices, true, files, result);
        return;
    }

    std::vector<std::string> intermediates;
    std::vector<std::size_t> toRender;
    // The intermediates wait for the merge in private folders beside where the outputs of
    // their names would go, reached through the folders' descriptors: no one sharing the
    // folder, and no other run's sweep, reaches them or puts others in their place.
    std::map<std::string, files::PrivateFolder> intermediateFolders;
    if (mergeMode) {
        for (std::size_t i = 0; i < sources.size(); ++i) {
            const std::string folder = std::filesystem::path(files.outputs[i]).parent_path().string();
            auto made = intermediateFolders.find(folder);
            std::string reason;
            if (made == intermediateFolders.end()) {
                if (std::optional<files::PrivateFolder> created = files::PrivateFolder::create(folder, reason))
                    made = intermediateFolders.emplace(folder, std::move(*created)).first;
            }
            if (made == intermediateFolders.end()) {
                feedback_.outputError(0, files.outputs[i], reason);
                ++result.failed;
                result.failures.emplace_back(i, cannotWriteText(files.outputs[i], reason));
                intermediates.emplace_back();
                continue;
            }
            files::PrivateFolder& privateFolder = made->second;
            intermediates.push_back(privateFolder.pathThroughDescriptor() + "/" + privateFolder.newEntryName(".wav"));
            toRender.push_back(i);
        }
    } else {
        OutputPlan plan = planOutputs(files, options_.skipExisting);
        for (const SkippedSource& skipped : plan.skipped)
            feedback_.sourceSkipped(sources[skipped.source], skipped, skipReasonText(skipped, files));
        result.skipped = std::move(plan.skipped);
        toRender = std::move(plan.toRender);
    }

    try {
        renderAll(sources, toRender, intermediates, result);
        std::sort(result.rendered.begin(), result.rendered.end());
        std::sort(result.withoutCopy.begin(), result.withoutCopy.end());
        std::sort(result.cutShort.begin(), result.cutShort.end());
        sortBySource(result.failures);
        sortBySource(result.notes);
        if (!mergeMode) return;

        // A cancelled run does not merge; its intermediates go whatever the clean-up does.
        std::vector<std::string> merged;
        std::vector<std::string> names;
        std::vector<std::string> mergedSources;
        std::vector<std::size_t> indices;
        for (const auto& [source, file] : result.rendered) {
            merged.push_back(file);
            names.push_back(files.outputs[source]);
            mergedSources.push_back(sources[source]);
            indices.push_back(source);
        }
        if (cancelled()) removeCreated(result.createdFiles, {});
        result.createdFiles.clear();
        result.rendered.clear();
        if (!cancelled() && !merged.empty()) merge(merged, names, mergedSources, indices, false, files, result);
    } catch (const std::bad_alloc&) {
        // The intermediates waiting for the merge are ours to remove, while their folders stand.
        if (mergeMode) {
            removeCreated(result.createdFiles, {});
            result.createdFiles.clear();
            result.rendered.clear();
        }
        throw;
    }
}

void RenderRun::renderAll(const std::vector<std::string>& sources, const std::vector<std::size_t>& toRender,
                          const std::vector<std::string>& intermediates, RunResult& result) {
    std::atomic<std::size_t> next {0};
    const int count = static_cast<int>(toRender.size());
    // Read once for the run: every worker's copies share one decoded copy of it.
    WorkerFeedback readFeedback(feedback_, 0);
    audio::SharedBytes watermark;
    std::vector<audio::SharedBytes> moreWatermarks;
    try {
        watermark = readWatermarkBytes(settings_.watermarkFile, readFeedback);
        for (const ExtraWatermark& extra :
             settings_.insertWatermark ? settings_.moreWatermarks : std::vector<ExtraWatermark> {}) {
            moreWatermarks.push_back(readWatermarkBytes(extra.file, readFeedback));
            // One that cannot be read now gives no audio, as the first would: its turns fail their files.
            if (!moreWatermarks.back()) moreWatermarks.back() = std::make_shared<const std::vector<std::byte>>();
        }
    } catch (const std::bad_alloc&) {
        // Rendering without it would pass unmarked files off as done.
        const std::string said = "not enough memory to read watermark file " + settings_.watermarkFile;
        result.outOfMemory = true;
        result.failed += count;
        for (const std::size_t source : toRender)
            result.failures.emplace_back(source, said);
        feedback_.message(0, said);
        return;
    }
    keepSaid(wholeRun, readFeedback.takeSaid(), false, {}, result);
    const bool writesOutputs = intermediates.empty();
    auto work = [&](int slot) {
        WorkerFeedback feedback(feedback_, slot);
        FileRender render(settings_, feedback);
        RenderContext& context = render.context();
        watch(&context, writesOutputs);
        // Unwatched however the worker ends: a cancel must not reach a render that is gone.
        struct Unwatch {
            RenderRun& run;
            RenderContext& context;
            ~Unwatch() { run.unwatch(&context); }
        } const unwatchAtEnd {*this, context};
        render.deriveOutputChannels();
        render.deriveOutputRate();
        render.watermark().setWatermarkData(watermark);
        render.watermark().setMoreWatermarkData(moreWatermarks);
        for (std::size_t n; !cancelled() && (n = next++) < toRender.size();) {
            const std::size_t source = toRender[n];
            const std::string& path = sources[source];
            // Past the render's own care (which fails just its file): this file fails, and
            // the worker stops, its files left to the others.
            struct CountIfLost {
                RenderRun& run;
                RunResult& result;
                std::size_t source;
                bool done = false;
                ~CountIfLost() {
                    if (done) return;
                    std::lock_guard lock(run.mutex_);
                    ++result.failed;
                    result.outOfMemory = true;
                    try {
                        result.failures.emplace_back(source, audioErrorText(audio::ErrorCode::outOfMemory));
                    } catch (const std::bad_alloc&) {  // NOLINT(bugprone-empty-catch): counted, if not told
                    }
                }
            } countIfLost {*this, result, source};
            context.beginRun();
            // A cancel that came between the test above and beginRun() still counts.
            if (cancelled()) passCancelTo(context, writesOutputs);
            feedback.setSource(path);
            feedback_.fileBegun(slot, static_cast<int>(n) + 1, count, path);
            const RenderOutcome outcome
                = intermediates.empty() ? render.renderFile(path) : render.renderFileTo(path, intermediates[source]);
            feedback_.fileEnded(slot, path, outcome, render);
            const bool finished = outcome == RenderOutcome::rendered;
            std::vector<Said> said = feedback.takeSaid();
            std::lock_guard lock(mutex_);
            keepSaid(source, std::move(said),
                     outcome == RenderOutcome::sourceFailed || outcome == RenderOutcome::outputFailed,
                     "the watermark could not be decoded: ", result);
            if (finished) result.rendered.emplace_back(source, context.createdFiles().back());
            if (outcome == RenderOutcome::cutShort) result.cutShort.push_back(render.encoder().cutShortNote());
            if (const std::string note = render.noCopyNote(path); finished && !note.empty())
                result.withoutCopy.emplace_back(source, note);
            if (outcome == RenderOutcome::sourceFailed || outcome == RenderOutcome::outputFailed) ++result.failed;
            if (render.ranOutOfMemory()) result.outOfMemory = true;
            keepOrRemove(context, finished, result);
            countIfLost.done = true;
        }
    };
    std::atomic<bool> workerLost {false};
    auto worker = [&](int slot) {
        try {
            work(slot);
        } catch (const std::bad_alloc&) {
            // The files this worker would have taken go to the others, if any are left.
            workerLost.store(true);
        }
    };
    const int workers = std::max(1, std::min<int>(options_.workers, count));
    std::vector<std::thread> threads;
    for (int slot = 1; slot < workers; ++slot) {
        try {
            threads.emplace_back(worker, slot);
        } catch (const std::system_error&) {
            break;  // no room for another thread: fewer workers do the work
        }
    }
    worker(0);
    for (std::thread& thread : threads)
        thread.join();
    // Every worker gave up: what none of them took is not rendered, and must not pass for done.
    const std::size_t taken = std::min(next.load(), toRender.size());
    if (workerLost.load() && !cancelled() && taken < toRender.size()) {
        result.outOfMemory = true;
        result.failed += static_cast<int>(toRender.size() - taken);
        for (std::size_t n = taken; n < toRender.size(); ++n)
            result.failures.emplace_back(toRender[n], "not enough memory to go on: not rendered");
        feedback_.message(
            0, "not enough memory to go on: " + std::to_string(toRender.size() - taken) + " file(s) not rendered");
    }
}

void RenderRun::merge(const std::vector<std::string>& files, const std::vector<std::string>& names,
                      const std::vector<std::string>& sources, const std::vector<std::size_t>& indices, bool justMerge,
                      const RunFiles& run, RunResult& result) {
    WorkerFeedback feedback(feedback_, 0);
    Merger merger(settings_, feedback);
    const std::string output = merger.outputPath(names.front(), justMerge);
    std::string refusal;
    std::error_code ec;
    if (const auto read = readFileAt(run, output))
        refusal = "it would replace " + *read + ", which this run reads";
    else if (justMerge && std::filesystem::exists(std::filesystem::symlink_status(output, ec)))
        refusal = "it exists, and the merge of the sources themselves never replaces a file";
    if (!refusal.empty()) {
        feedback.outputError(output, refusal);
        if (!justMerge) removeCreated(files, {});
        result.merge.outcome = RenderOutcome::outputFailed;
        ++result.failed;
        keepSaid(wholeRun, feedback.takeSaid(), true, {}, result);
        return;
    }
    watch(&merger.context(), true);
    if (cancelled()) passCancelTo(merger.context(), true);
    result.merge = merger.mergeFiles(files, names, justMerge, sources);
    unwatch(&merger.context());
    if (result.merge.outcome == RenderOutcome::cutShort) result.cutShort.push_back(merger.encoder().cutShortNote());
    if (result.merge.outcome == RenderOutcome::outputFailed) ++result.failed;
    if (result.merge.outOfMemory) result.outOfMemory = true;
    std::vector<Said> said = feedback.takeSaid();
    // The merge's error boxes are its files that could not be opened: each is told below as
    // a failure of its own source, which the merged file holds nothing of.
    std::erase_if(said, [](const Said& line) { return line.box; });
    keepSaid(wholeRun, std::move(said), result.merge.outcome == RenderOutcome::outputFailed, {}, result);
    const std::vector<std::string>& named = sources.empty() ? files : sources;
    for (const auto& [source, why] : result.merge.leftOut) {
        const auto at = std::find(named.begin(), named.end(), source);
        const std::size_t index
            = at == named.end() ? wholeRun : indices.at(static_cast<std::size_t>(at - named.begin()));
        result.failures.emplace_back(index, "cannot open: " + why + "; left out of the merge");
        ++result.failed;
    }
    sortBySource(result.failures);
    keepOrRemove(merger.context(), result.merge.outcome == RenderOutcome::rendered, result);
}

}  // namespace engine
