// SPDX-License-Identifier: GPL-3.0-or-later
// Runs the render run off the user-interface thread and reports back through queued signals.
#include "batch/run_thread.h"

#include "engine/render_feedback.h"

namespace batch {

namespace {
QString qt(const std::string& text) { return QString::fromStdString(text); }
}  // namespace

// The runner's reports, called on the workers: each emit crosses to the user-interface
// thread queued. The dialog follows the file begun last.
class RunThread::Reports final : public engine::RunFeedback {
public:
    explicit Reports(RunThread& run) : run_(run) { }
    void reset() { shownSlot_ = 0; }

    void fileBegun(int slot, int n, int count, const std::string& source) override {
        shownSlot_ = slot;
        emit run_.fileBegun(n, count, qt(source));
    }
    void errorBox(int, const std::string&, const std::string& text, int errorCode) override {
        emit run_.errorBox(qt(text), errorCode);
    }
    void message(int, const std::string& text) override { emit run_.message(qt(text)); }
    void outputError(int, const std::string& path, const std::string& reason) override {
        emit run_.message(qt(engine::cannotWriteText(path, reason)));
    }
    void destination(int slot, const std::string& path) override {
        if (slot == shownSlot_) emit run_.destination(qt(path));
    }
    void fileProgress(int slot, int percent) override {
        if (slot == shownSlot_) emit run_.fileProgress(percent);
    }
    void block(int slot) override {
        if (run_.blockObserver_) run_.blockObserver_(slot);
    }
    void mergeBegun() override { emit run_.mergeBegun(); }
    void mergeEstimate(int index, int count, const std::string& name, const std::string& output) override {
        emit run_.mergeEstimate(index, count, qt(name), qt(output));
    }

private:
    RunThread& run_;
    std::atomic<int> shownSlot_ {0};
};

RunThread::RunThread(QObject* parent) : QObject(parent), reports_(std::make_unique<Reports>(*this)) { }

RunThread::~RunThread() {
    cancel();
    join();
}

bool RunThread::start(engine::RenderSettings settings, std::vector<std::string> sources, int workers) {
    if (running_) return false;
    join();
    running_ = true;
    result_ = {};
    reports_->reset();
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

void RunThread::cancel(bool keepCutShort) {
    if (running_ && runner_) runner_->cancel(keepCutShort);
}

void RunThread::join() {
    if (thread_.joinable()) thread_.join();
}

}  // namespace batch
