// SPDX-License-Identifier: GPL-3.0-or-later
// The RENDER click's steps, the run's reports into the dialog, and Cancel's clean-up.
#include "batch/render_command.h"

#include "batch/progress_dialog.h"
#include "batch/run_thread.h"

#include "engine/output_naming.h"
#include "engine/run_checks.h"

#include <QString>
#include <QTimer>
#include <QWidget>

#include <set>

namespace batch {

RenderCommand::RenderCommand(RenderWindow& window, ProgressDialog& dialog, int workers, QObject* parent)
    : QObject(parent), window_(window), dialog_(dialog), run_(new RunThread(this)), workers_(workers) {
    connect(run_, &RunThread::fileBegun, &dialog_, [this](int n, int count, const QString& source) {
        dialog_.setFileProgress(0);
        dialog_.showProcessing(n, count);
        dialog_.showFile(source);
    });
    connect(run_, &RunThread::destination, &dialog_, &ProgressDialog::showDestination);
    connect(run_, &RunThread::fileProgress, &dialog_, &ProgressDialog::setFileProgress);
    connect(run_, &RunThread::mergeBegun, &dialog_, &ProgressDialog::showMerging);
    connect(run_, &RunThread::mergeEstimate, &dialog_, &ProgressDialog::showMergeEstimate);
    connect(run_, &RunThread::errorBox, this,
            [this](const QString& text, int code) { window_.renderFeedback().errorBox(text.toStdString(), code); });
    connect(run_, &RunThread::message, this,
            [this](const QString& text) { window_.renderFeedback().message(text.toStdString()); });
    connect(run_, &RunThread::finished, this, &RenderCommand::runFinished);

    // What is being written at Cancel is kept, cut short, when the user keeps new files.
    connect(&dialog_, &ProgressDialog::cancelRequested, run_, [this] { run_->cancel(!dialog_.deleteOnCancel()); });
    connect(&dialog_, &ProgressDialog::cleanUpDue, this, &RenderCommand::cleanUp);
    connect(&dialog_, &ProgressDialog::doneClicked, this, &RenderCommand::close);
}

RenderCommand::~RenderCommand() = default;

bool RenderCommand::isRunning() const { return run_->isRunning(); }

bool RenderCommand::start() {
    if (run_->isRunning()) return false;
    engine::FileRender& render = window_.fileRender();
    window_.focusFileList();
    window_.stopPreview();
    render.context().beginRun();
    render.watermark().freeCopies();

    render.setSettings(window_.renderSettings());
    const std::vector<std::string> checked = window_.checkedPaths();
    const engine::RunCheck check = engine::checkRunSettings(render, window_.renderFeedback(), window_.rowCount(),
                                                            static_cast<int>(checked.size()));
    if (check.suffixDefaulted) window_.useDefaultSuffix();
    if (check.outputDirCreated) window_.rememberOutputDirectory(render.settings().outputDirectory);
    if (!check.ok) return false;
    checkedCount_ = static_cast<int>(checked.size());
    sources_ = checked;
    // Read again: the checks may have put the default suffix into its box.
    render.setSettings(window_.renderSettings());
    render.deriveOutputChannels();
    render.deriveOutputRate();

    dialog_.showForRun(window_.window());
    window_.window()->setEnabled(false);
    cleanUpWaiting_ = false;
    stopping_ = false;
    open_ = true;
    run_->start(render.settings(), checked, workers_);
    return true;
}

void RenderCommand::runFinished() {
    const engine::RunResult& result = run_->result();
    if (!result.cancelled) dialog_.enableDone();
    // Said once for the run: a library of one-shots would otherwise raise a box per file.
    if (!result.withoutCopy.empty() && !stopping_) {
        std::string text = std::to_string(result.withoutCopy.size()) + " file(s) rendered without a watermark copy:";
        for (const auto& [source, note] : result.withoutCopy)
            text += "\n" + note;
        window_.renderFeedback().message(text);
    }
    emit runEnded();
    if (cleanUpWaiting_) {
        cleanUp();
    } else if (stopping_ && !dialog_.cleanUpTimer->isActive()) {
        removeUnfinished();
        close();
    }
}

void RenderCommand::stop() {
    if (!open_) return;
    stopping_ = true;
    if (cleanUpWaiting_ || dialog_.cleanUpTimer->isActive()) return;
    if (run_->isRunning()) {
        run_->cancel();
        return;
    }
    close();
}

// What the files that did not finish made (a folder-per-source copy and its folder);
// their outputs and temporaries are already gone. Finished outputs and their copies stay.
void RenderCommand::removeUnfinished() {
    const engine::RunResult& result = run_->result();
    std::set<std::string> finished;
    for (const auto& [source, output] : result.rendered) {
        finished.insert(output);
        if (source < sources_.size()) finished.insert(engine::sourceCopyPathOf(run_->settings(), sources_[source]));
    }
    std::vector<std::string> unfinished;
    for (const std::string& file : result.createdFiles)
        if (!finished.contains(file)) unfinished.push_back(file);
    engine::removeCreated(unfinished, result.createdDirs);
}

// 300 ms after Cancel: deletes what the run made when the dialog says so (after a
// finished run, once the user confirms), counting down on the overall bar, then closes. A run still writing is waited for first.
void RenderCommand::cleanUp() {
    if (run_->isRunning()) {
        cleanUpWaiting_ = true;
        return;
    }
    cleanUpWaiting_ = false;
    const engine::RunResult& result = run_->result();
    // A finished run is the user's work: Cancel deletes it only when the user says so.
    const bool remove = dialog_.deleteOnCancel()
        && (result.cancelled || result.createdFiles.empty()
            || window_.confirm(
                &dialog_,
                QStringLiteral("Delete the %1 %2 this run made?")
                    .arg(result.createdFiles.size())
                    .arg(result.createdFiles.size() == 1 ? QStringLiteral("file") : QStringLiteral("files"))));
    if (remove) {
        engine::removeCreated(result.createdFiles, result.createdDirs,
                              [this](int left) { dialog_.setOverallProgress(engine::percentOf(left, checkedCount_)); });
    }
    close();
    // Kept files that end early must not pass for whole ones.
    if (!remove && !result.cutShort.empty()) {
        std::string text = std::to_string(result.cutShort.size())
            + " file(s) cut short by Cancel were kept as far as they were rendered:";
        for (const std::string& note : result.cutShort)
            text += "\n" + note;
        window_.renderFeedback().message(text);
    }
}

void RenderCommand::close() {
    open_ = false;
    dialog_.hide();
    window_.window()->setEnabled(true);
    emit closed();
}

}  // namespace batch
