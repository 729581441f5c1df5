// The RENDER click's steps, the run's reports into the dialog, and Cancel's clean-up.
#include "batch/render_command.h"

#include "batch/batch_run.h"
#include "batch/progress_dialog.h"

#include "engine/run_checks.h"

#include <QWidget>

namespace batch {

RenderCommand::RenderCommand(RenderWindow& window, ProgressDialog& dialog, int workers, QObject* parent)
    : QObject(parent), window_(window), dialog_(dialog), run_(new BatchRun(this)), workers_(workers) {
    connect(run_, &BatchRun::fileBegun, &dialog_, [this](int n, int count, const QString& source) {
        dialog_.setFileProgress(0);
        dialog_.showProcessing(n, count);
        dialog_.showFile(source);
    });
    connect(run_, &BatchRun::destination, &dialog_, &ProgressDialog::showDestination);
    connect(run_, &BatchRun::fileProgress, &dialog_, &ProgressDialog::setFileProgress);
    connect(run_, &BatchRun::mergeBegun, &dialog_, &ProgressDialog::showMerging);
    connect(run_, &BatchRun::mergeEstimate, &dialog_, &ProgressDialog::showMergeEstimate);
    connect(run_, &BatchRun::errorBox, this,
            [this](const QString& text, int code) { window_.renderFeedback().errorBox(text.toStdString(), code); });
    connect(run_, &BatchRun::message, this,
            [this](const QString& text) { window_.renderFeedback().message(text.toStdString()); });
    connect(run_, &BatchRun::finished, this, &RenderCommand::runFinished);

    connect(&dialog_, &ProgressDialog::cancelRequested, run_, &BatchRun::cancel);
    connect(&dialog_, &ProgressDialog::cleanUpDue, this, &RenderCommand::cleanUp);
    connect(&dialog_, &ProgressDialog::doneClicked, this, &RenderCommand::close);
}

RenderCommand::~RenderCommand() = default;

bool RenderCommand::isRunning() const { return run_->isRunning(); }

bool RenderCommand::start() {
    if (run_->isRunning()) return false;
    engine::Engine& engine = window_.renderEngine();
    window_.focusFileList();
    window_.stopPreview();
    engine.beginRun();
    engine.freeCopies();

    engine.setSettings(window_.renderSettings());
    const std::vector<std::string> checked = window_.checkedPaths();
    const engine::RunCheck check = engine::checkRunSettings(engine, window_.renderFeedback(), window_.rowCount(),
                                                            static_cast<int>(checked.size()));
    if (check.suffixDefaulted) window_.useDefaultSuffix();
    if (check.outputDirCreated) window_.rememberOutputDirectory(engine.settings().outputDirectory);
    if (!check.ok) return false;
    checkedCount_ = static_cast<int>(checked.size());
    // Read again: the checks may have put the default suffix into its box.
    engine.setSettings(window_.renderSettings());
    engine.deriveOutputChannels();
    engine.deriveOutputRate();

    dialog_.showForRun(window_.window());
    window_.window()->setEnabled(false);
    cleanUpWaiting_ = false;
    run_->start(engine.settings(), checked, workers_);
    return true;
}

void RenderCommand::runFinished() {
    if (!run_->result().cancelled) dialog_.enableDone();
    emit runEnded();
    if (cleanUpWaiting_) cleanUp();
}

// 300 ms after Cancel: deletes what the run made when the dialog says so, counting
// down on the overall bar, then closes. A run still writing is waited for first.
void RenderCommand::cleanUp() {
    if (run_->isRunning()) {
        cleanUpWaiting_ = true;
        return;
    }
    cleanUpWaiting_ = false;
    if (dialog_.deleteOnCancel()) {
        const engine::BatchResult& result = run_->result();
        engine::removeCreated(result.createdFiles, result.createdDirs,
                              [this](int left) { dialog_.setOverallProgress(engine::percentOf(left, checkedCount_)); });
    }
    close();
}

void RenderCommand::close() {
    dialog_.hide();
    window_.window()->setEnabled(true);
    emit closed();
}

}  // namespace batch
