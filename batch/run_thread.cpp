// SPDX-License-Identifier: GPL-3.0-or-later
// Runs the render run off the user-interface thread and reports back through queued signals.
#include "batch/run_thread.h"

#include "engine/render_feedback.h"

namespace batch {

namespace {
QString qt(const std::string& text) { return QString::fromStdString(text); }
}  // namespace

// The runner's reports, called on the workers: each emit crosses to the user-interface
// thread queued. With one file at a time the dialog follows it; with several, RunProgress
// sums them up. What the renders say is in the run's result, shown when it ends.
class RunThread::Reports final : public engine::RunFeedback {
public:
    explicit Reports(RunThread& run) : run_(run) { }
    void reset(int workers) {
        workers_ = workers;
        shownSlot_ = 0;
        several_ = false;
        merging_ = false;
    }
    bool several() const { return several_.load(); }

    void fileBegun(int slot, int n, int count, const std::string& source) override {
        // The runner starts no more workers than files.
        several_ = workers_ > 1 && count > 1;
        shownSlot_ = slot;
        run_.progress_.begun(slot, count, source);
        emit run_.fileBegun(n, count, qt(source));
    }
    void fileEnded(int slot, const std::string&, engine::RenderOutcome, const engine::FileRender&) override {
        run_.progress_.ended(slot);
    }
    void sourceSkipped(const std::string&, const engine::SkippedSource& skipped, const std::string&) override {
        run_.progress_.skipped(skipped.source);
    }
    void errorBox(int, const std::string&, const std::string&, int) override { }
    void message(int, const std::string&) override { }
    void outputError(int, const std::string&, const std::string&) override { }
    void destination(int slot, const std::string& path) override {
        if (several_ && !merging_) {
            run_.progress_.destination(slot, path);
            return;
        }
        if (slot == shownSlot_) emit run_.destination(qt(path));
    }
    void fileProgress(int slot, int percent) override {
        if (several_ && !merging_) return;
        if (slot == shownSlot_) emit run_.fileProgress(percent);
    }
    void filePosition(int slot, double done, double length) override { run_.progress_.position(slot, done, length); }
    void block(int slot) override {
        if (run_.blockObserver_) run_.blockObserver_(slot);
    }
    void mergeBegun() override {
        // Every render has ended: the merge, on worker 0, is all there is to show.
        merging_ = true;
        shownSlot_ = 0;
        emit run_.mergeBegun();
    }
    void mergeEstimate(int index, int count, const std::string& name, const std::string& output) override {
        emit run_.mergeEstimate(index, count, qt(name), qt(output));
    }

private:
    RunThread& run_;
    int workers_ = 1;  // written before the run's thread starts
    std::atomic<int> shownSlot_ {0};
    std::atomic<bool> several_ {false};
    std::atomic<bool> merging_ {false};
};

RunThread::RunThread(QObject* parent) : QObject(parent), reports_(std::make_unique<Reports>(*this)) { }

RunThread::~RunThread() {
    cancel();
    join();
}

bool RunThread::start(engine::RenderSettings settings, std::vector<std::string> sources, int workers,
                      const std::vector<double>& lengths) {
    if (running_) return false;
    join();
    running_ = true;
    result_ = {};
    reports_->reset(workers);
    progress_.start(sources, lengths, workers);
    runner_
        = std::make_unique<engine::RenderRun>(std::move(settings), *reports_, engine::RunOptions {.workers = workers});
    thread_ = std::thread([this, sources = std::move(sources)] {
        engine::RunResult result = runner_->run(sources);
        // The result is handed over on the user-interface thread, with the signal.
        QMetaObject::invokeMethod(
            this,
            [this, result = std::move(result)]() mutable {
                result_ = std::move(result);
                running_ = false;
                join();
                emit finished();
            },
            Qt::QueuedConnection);
    });
    return true;
}

bool RunThread::followsEveryWorker() const { return reports_->several(); }

void RunThread::cancel(bool keepCutShort) {
    if (running_ && runner_) runner_->cancel(keepCutShort);
}

void RunThread::join() {
    if (thread_.joinable()) thread_.join();
}

}  // namespace batch
