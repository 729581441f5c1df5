// SPDX-License-Identifier: GPL-3.0-or-later
// The render run shared by the window and the command line: every source rendered with
// its watermark copies, several at once (one FileRender per worker), then in merge mode
// the merge; progress and messages go to a RunFeedback, and cancel() stops it all after
// the current block.
#pragma once

#include "engine/file_render.h"
#include "engine/merger.h"
#include "engine/output_plan.h"

#include <atomic>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace engine {

// What a run tells its user. Called from the worker threads, possibly several at once;
// `slot` names the worker (0 to workers - 1).
class RunFeedback {
public:
    virtual ~RunFeedback() = default;

    // File `n` of `count` (n counts files begun, from 1) starts on worker `slot`.
    virtual void fileBegun(int slot, int n, int count, const std::string& source) = 0;
    // The file on worker `slot` has ended as `outcome`; `render` still holds what it found
    // (length, copies, created files).
    virtual void fileEnded(int slot, const std::string& source, RenderOutcome outcome, const FileRender& render) {
        (void)slot, (void)source, (void)outcome, (void)render;
    }
    // `source` is passed over before any render, for `reason` (a text of skipReasonText).
    // Called on the thread of run(), before the first file begins. By default a message.
    virtual void sourceSkipped(const std::string& source, const SkippedSource& skipped, const std::string& reason) {
        (void)skipped;
        message(0, source + " skipped: " + reason);
    }
    // The audio library's error box for `source` (empty in the merge's own opens): the
    // source could not be opened, or (when the file still renders) the watermark could not
    // be decoded. Called on the worker right after the call that failed, so
    // openFailureText() still says why.
    virtual void errorBox(int slot, const std::string& source, const std::string& text, int errorCode) = 0;
    virtual void message(int slot, const std::string& text) = 0;
    virtual void outputError(int slot, const std::string& path, const std::string& reason) = 0;
    virtual void destination(int slot, const std::string& path) = 0;
    virtual void fileProgress(int slot, int percent) = 0;
    // The file on worker `slot` has `done` of its `length` seconds rendered (see
    // RenderFeedback::filePosition). After every block: keep it cheap, take no lock.
    virtual void filePosition(int slot, double done, double length) { (void)slot, (void)done, (void)length; }
    // After every block of audio on worker `slot`.
    virtual void block(int slot) { (void)slot; }
    // The merge, on worker 0 after every render: see RenderFeedback.
    virtual void mergeBegun() { }
    virtual void mergeEstimate(int index, int count, const std::string& name, const std::string& output) {
        (void)index, (void)count, (void)name, (void)output;
    }
};

struct RunOptions {
    int workers = 1;                         // at most this many files at once
    bool skipExisting = false;               // pass over sources whose output exists (reported as skipped)
    bool removeUnfinished = false;           // delete at once what an unfinished file made, instead of recording it
    std::vector<std::string> otherReads {};  // files read besides the sources and the watermark: never written
};

// The source index of what a run says about itself rather than about one source (the
// watermark, the merge).
inline constexpr std::size_t wholeRun = static_cast<std::size_t>(-1);

struct RunResult {
    std::vector<std::pair<std::size_t, std::string>> rendered;  // source index, output; in source order
    std::vector<SkippedSource> skipped;                         // passed over before the render
    // Sources that could not be opened (also by the merge), outputs that could not be
    // written, sources not rendered because memory ran out.
    int failed = 0;
    // Why each of those failed, by source index (wholeRun: the merge's file), in source
    // order: what the render said last, without the source's path before it.
    std::vector<std::pair<std::size_t, std::string>> failures;
    // Everything else the renders said (damaged tags, a watermark that would not decode,
    // ...), by source index or wholeRun, in source order and in the order said.
    std::vector<std::pair<std::size_t, std::string>> notes;
    // Memory ran out: a file or the merge failed for it (each reported), or the run stopped
    // short with the message "not enough memory to go on ...".
    bool outOfMemory = false;
    // Sources rendered with no watermark copy (see FileRender::noCopyNote), by source index.
    std::vector<std::pair<std::size_t, std::string>> withoutCopy;
    bool cancelled = false;
    // Outputs stopped by cancel and kept as far as they got (see cancel), each as
    // MixEncoder::cutShortNote says it, in order of their text.
    std::vector<std::string> cutShort;
    MergeOutcome merge;  // merge mode only
    // Everything the run made that still stands or may stand, in the order made, for a
    // clean-up; in merge mode the intermediates are gone and not listed.
    std::vector<std::string> createdFiles;
    std::vector<std::string> createdDirs;
};

class RenderRun {
public:
    // Every worker renders with its own copy of `settings`.
    RenderRun(RenderSettings settings, RunFeedback& feedback, RunOptions options);

    // The settings the run renders with.
    const RenderSettings& settings() const { return settings_; }

    // Renders `sources` (full paths in list order) and, in merge mode, merges them. The
    // watermark is read from its file once for the run, and every worker's copies share
    // that one decoded copy. No output, source copy or merged file replaces a file the run
    // reads or another one it writes (see planOutputs): such a source is passed over, such
    // a merge fails. Memory running out never ends the program: see RunResult::outOfMemory.
    // Returns when every worker is done.
    RunResult run(const std::vector<std::string>& sources);
    // Safe from any thread: each render stops after its current block, the schedule
    // before its next copy, and no further file or merge starts. `keepCutShort`: each output
    // (or merged file) stopped that way is completed as far as it got and put in place where
    // no file has its name, and recorded; a merge's intermediates are dropped all the same.
    // Otherwise what was being written is dropped.
    void cancel(bool keepCutShort = false);
    bool cancelled() const { return cancelled_.load(); }

private:
    // The run's steps, into `result`; throws std::bad_alloc when memory runs out outside
    // any one file, having removed what it made.
    void runSteps(const std::vector<std::string>& sources, RunResult& result);
    // Renders the sources of `toRender` (indices) on the workers; in merge mode into
    // `intermediates` (by source index).
    void renderAll(const std::vector<std::string>& sources, const std::vector<std::size_t>& toRender,
                   const std::vector<std::string>& intermediates, RunResult& result);
    // One merge on worker 0: `files` going by `names` and made from `sources` (see
    // Merger::mergeFiles), the run's sources `indices`, into result.merge; refused, as an
    // output failure, when its file would replace one that the run of `run` reads. Each
    // file left out is a failure of its source.
    void merge(const std::vector<std::string>& files, const std::vector<std::string>& names,
               const std::vector<std::string>& sources, const std::vector<std::size_t>& indices, bool justMerge,
               const RunFiles& run, RunResult& result);
    // What an unfinished file or merge made: deleted now or recorded, as the options say.
    void keepOrRemove(const RenderContext& context, bool finished, RunResult& result);
    // Watched contexts are told of a cancel at once; `writesOutputs`: what they write is
    // an output the user may keep when it is cut short, not an intermediate.
    void watch(RenderContext* context, bool writesOutputs);
    void unwatch(RenderContext* context);
    // Tells `context` of the cancel, with whether to keep what it cuts short.
    void passCancelTo(RenderContext& context, bool writesOutputs) const;

    const RenderSettings settings_;
    RunFeedback& feedback_;
    RunOptions options_;
    std::atomic<bool> cancelled_ {false};
    std::atomic<bool> keepCutShort_ {false};  // stored before cancelled_
    std::mutex mutex_;                        // guards contexts_ and the result while workers run
    // The live renders and merge, told at once on cancel, with whether they write outputs.
    std::vector<std::pair<RenderContext*, bool>> contexts_;
};

}  // namespace engine
