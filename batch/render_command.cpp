// SPDX-License-Identifier: GPL-3.0-or-later
// The RENDER click's steps, the run's reports into the dialog, and Cancel's clean-up.
#include "batch/render_command.h"

#include "batch/progress_dialog.h"
#include "batch/run_summary.h"
#include "batch/run_thread.h"

#include "engine/output_naming.h"
#include "engine/run_checks.h"

#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <set>
#include <utility>

namespace batch {

RenderCommand::RenderCommand(RenderWindow& window, ProgressDialog& dialog, int workers, QObject* parent)
    : QObject(parent), window_(window), dialog_(dialog), run_(new RunThread(this)), workers_(workers) {
    connect(run_, &RunThread::fileBegun, &dialog_, [this](int n, int count, const QString& source) {
        if (run_->followsEveryWorker()) return;
        dialog_.setFileProgress(0);
        dialog_.showProcessing(n, count);
        dialog_.showFile(source);
    });
    connect(run_, &RunThread::destination, &dialog_, &ProgressDialog::showDestination);
    connect(run_, &RunThread::fileProgress, &dialog_, &ProgressDialog::setFileProgress);
    connect(run_, &RunThread::mergeBegun, &dialog_, [this] {
        // The merge writes the count and the bars from here on.
        showProgress();
        progressTimer_.stop();
        dialog_.showMerging();
    });
    connect(run_, &RunThread::mergeEstimate, &dialog_, &ProgressDialog::showMergeEstimate);
    connect(run_, &RunThread::finished, this, &RenderCommand::runFinished);
    // Several workers report at every block without a signal; the dialog reads them often
    // enough for the eye.
    progressTimer_.setInterval(50);
    connect(&progressTimer_, &QTimer::timeout, this, &RenderCommand::showProgress);

    // What is being written at Cancel is kept, cut short, when the user keeps new files.
    connect(&dialog_, &ProgressDialog::cancelRequested, run_, [this] { run_->cancel(!dialog_.deleteOnCancel()); });
    connect(&dialog_, &ProgressDialog::cleanUpDue, this, &RenderCommand::cleanUp);
    connect(&dialog_, &ProgressDialog::doneClicked, this, &RenderCommand::close);
    connect(&dialog_, &ProgressDialog::openOutputFolderRequested, this, [this] { window_.openFolder(outputFolder_); });
    connect(&dialog_, &ProgressDialog::renderFailedRequested, this, &RenderCommand::renderFailedAgain);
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
    // Read again: the checks may have put the default suffix into its box.
    render.setSettings(window_.renderSettings());
    render.deriveOutputChannels();
    render.deriveOutputRate();
    startRun(render.settings(), checked, window_.checkedLengths());
    return true;
}

bool RenderCommand::renderFailedAgain() {
    if (run_->isRunning() || failed_.empty()) return false;
    std::vector<double> lengths;
    for (const std::string& source : failed_) {
        const auto at = std::find(sources_.begin(), sources_.end(), source);
        const auto index = static_cast<std::size_t>(at - sources_.begin());
        lengths.push_back(index < lengths_.size() ? lengths_[index] : 0);
    }
    // A copy: the run's settings are replaced as the run starts.
    const engine::RenderSettings settings = run_->settings();
    startRun(settings, std::exchange(failed_, {}), std::move(lengths));
    return true;
}

void RenderCommand::startRun(const engine::RenderSettings& settings, std::vector<std::string> sources,
                             std::vector<double> lengths) {
    checkedCount_ = static_cast<int>(sources.size());
    sources_ = sources;
    lengths_ = std::move(lengths);
    failed_.clear();
    dialog_.showForRun(window_.window());
    window_.window()->setEnabled(false);
    cleanUpWaiting_ = false;
    stopping_ = false;
    open_ = true;
    run_->start(settings, std::move(sources), workers_, lengths_);
    if (workers_ > 1) progressTimer_.start();
}

void RenderCommand::showProgress() {
    if (!run_->followsEveryWorker()) return;
    const RunProgress::Snapshot shot = run_->progress().snapshot();
    if (shot.count == 0) return;
    dialog_.showCount(shot.finished, shot.count);
    dialog_.setOverallProgress(shot.overallPercent);
    if (!shot.inFlight) return;
    dialog_.showFile(QString::fromStdString(shot.source));
    dialog_.showDestination(QString::fromStdString(shot.destination));
    dialog_.setFileProgress(shot.filePercent);
}

void RenderCommand::runFinished() {
    const engine::RunResult& result = run_->result();
    if (progressTimer_.isActive()) {
        progressTimer_.stop();
        showProgress();
    }
    if (!result.cancelled) dialog_.enableDone();
    // Said once, at the end, in the dialog: a box per file would stop the user at every one.
    if (!result.cancelled && !stopping_) {
        const RunSummary summary = summaryOf(result, sources_, run_->settings());
        failed_ = summary.failedSources;
        outputFolder_ = summary.outputFolder;
        if (!summary.empty)
            dialog_.showSummary(summary.counts, summary.lines, !failed_.empty() && !run_->settings().merge);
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
    if (remove) return;
    // Kept files that end early must not pass for whole ones.
    QStringList said;
    if (!result.cutShort.empty()) {
        said << QStringLiteral("%1 file(s) cut short by Cancel were kept as far as they were rendered:")
                    .arg(result.cutShort.size());
        for (const std::string& note : result.cutShort)
            said << QString::fromStdString(note);
    }
    // A cancelled run ends without its summary: what it had to say before the Cancel
    // is said here.
    if (const RunSummary summary = summaryOf(result, sources_, run_->settings()); result.cancelled && !summary.empty) {
        if (!said.isEmpty()) said << QString();
        said << QStringLiteral("Before Cancel: ") + summary.counts;
        said << summary.lines;
    }
    if (!said.isEmpty()) window_.renderFeedback().message(said.join(QLatin1Char('\n')).toStdString());
}

void RenderCommand::close() {
    open_ = false;
    dialog_.hide();
    window_.window()->setEnabled(true);
    emit closed();
}

}  // namespace batch
