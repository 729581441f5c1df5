// SPDX-License-Identifier: GPL-3.0-or-later
// The window's run: the engine's RenderRun on a thread of its own, its reports
// passed to the user-interface thread as queued signals. The window stays responsive;
// Cancel reaches the workers through the runner's atomic flag.
#pragma once

#include "batch/run_progress.h"

#include "engine/render_run.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

namespace batch {

class RunThread : public QObject {
    Q_OBJECT
public:
    explicit RunThread(QObject* parent = nullptr);
    // Cancels a run still going and waits for it.
    ~RunThread() override;

    // Starts rendering `sources` with `settings` on `workers` workers; `lengths` are the
    // sources' lengths in seconds as far as known beforehand (see RunProgress::start).
    // Only one run at a time: false when one is still going.
    bool start(engine::RenderSettings settings, std::vector<std::string> sources, int workers,
               const std::vector<double>& lengths = {});
    bool isRunning() const { return running_; }
    // Whether more than one file renders at once in the current run: its progress is then
    // read from progress() and not given by fileBegun, destination and fileProgress. Known
    // once the first file has begun; false before.
    bool followsEveryWorker() const;
    const RunProgress& progress() const { return progress_; }
    // Stops the run after the current block of each worker; no effect once it has ended.
    // `keepCutShort`: the outputs being written are completed as far as they got and kept
    // (see engine::RenderRun::cancel); otherwise they are dropped.
    void cancel(bool keepCutShort = false);
    // The settings the last run started with; valid once one has.
    const engine::RenderSettings& settings() const { return runner_->settings(); }
    // What the last run made and how it ended; valid once finished() has been emitted.
    const engine::RunResult& result() const { return result_; }
    // Called on the workers after every block of audio, with the worker's slot; set it
    // before start(). Lets tests hold a run at a chosen moment.
    void setBlockObserver(std::function<void(int slot)> observer) { blockObserver_ = std::move(observer); }

signals:
    // File `n` of `count` has begun (n counts files begun).
    void fileBegun(int n, int count, const QString& source);
    // With one file at a time: it is being written to `path` and is at `percent`. During
    // the merge: the merge's.
    void destination(const QString& path);
    void fileProgress(int percent);
    void mergeBegun();
    void mergeEstimate(int index, int count, const QString& name, const QString& output);
    // The run has ended (finished or cancelled); result() tells which, and what each
    // file's render said: nothing is shown while it runs.
    void finished();

private:
    class Reports;
    void join();

    std::unique_ptr<Reports> reports_;
    std::unique_ptr<engine::RenderRun> runner_;
    std::thread thread_;
    bool running_ = false;
    std::function<void(int slot)> blockObserver_;
    engine::RunResult result_;
    RunProgress progress_;
};

}  // namespace batch
