// SPDX-License-Identifier: GPL-3.0-or-later
// RENDER: the checks in their order, the checked files rendered (or merged) by a
// RunThread while the main window is disabled, the progress dialog kept up to date,
// and Cancel's clean-up of what the run made.
#pragma once

#include "engine/file_render.h"

#include <QObject>
#include <QTimer>

#include <string>
#include <vector>

class QString;
class QWidget;

namespace batch {

class RunThread;
class ProgressDialog;

// What a run needs of the main window.
class RenderWindow {
public:
    virtual ~RenderWindow() = default;
    // The window to disable during the run and to centre the dialog over.
    virtual QWidget* window() = 0;
    virtual void focusFileList() = 0;
    // Stops a playing preview as its own stop does; nothing when none plays.
    virtual void stopPreview() = 0;
    virtual int rowCount() const = 0;
    // Full paths of the checked rows, in list order.
    virtual std::vector<std::string> checkedPaths() const = 0;
    // Their lengths in seconds as measured when listed (0 when unknown), in the same order.
    virtual std::vector<double> checkedLengths() const = 0;
    // The suffix box was empty: it gets the default suffix.
    virtual void useDefaultSuffix() = 0;
    // A missing output directory was made: it joins the recent directories.
    virtual void rememberOutputDirectory(const std::string& dir) = 0;
    // The file render (the preview and its copies), the settings as the controls show
    // them now, and the window's boxes.
    virtual engine::FileRender& fileRender() = 0;
    virtual engine::RenderSettings renderSettings() const = 0;
    virtual engine::RenderFeedback& renderFeedback() = 0;
    // A yes/no question in a box over `over`; false on No or when the box is closed.
    virtual bool confirm(QWidget* over, const QString& question) = 0;
    // Shows `folder` in the desktop's file manager.
    virtual void openFolder(const std::string& folder) = 0;
};

class RenderCommand : public QObject {
    Q_OBJECT
public:
    // `workers`: files rendered at once.
    RenderCommand(RenderWindow& window, ProgressDialog& dialog, int workers, QObject* parent = nullptr);
    ~RenderCommand() override;

    // The RENDER click. Returns whether a run started (false after a check's message).
    bool start();
    // "Render the failed again": the sources that failed in the run just ended, with its
    // settings, in the same dialog. False when none failed or a run goes on.
    bool renderFailedAgain();
    bool isRunning() const;
    // The dialog is up: a run goes on or waits for "DONE !" or Cancel.
    bool isOpen() const { return open_; }
    // Ends the run as a stop signal does on the command line: a run going is cancelled,
    // its finished outputs stay and what its unfinished files made is removed; then the
    // dialog closes (closed()). A Cancel already clicked goes on as chosen; after the
    // run, the dialog closes at once and everything is kept. Nothing when none is open.
    void stop();
    int workers() const { return workers_; }
    void setWorkers(int workers) { workers_ = workers; }
    RunThread& run() { return *run_; }

signals:
    // The run has ended, finished or cancelled (before any clean-up).
    void runEnded();
    // The dialog has closed and the main window takes input again.
    void closed();

private:
    // Shows the dialog and starts `sources` with `settings`.
    void startRun(const engine::RenderSettings& settings, std::vector<std::string> sources,
                  std::vector<double> lengths);
    // With several files at once: the dialog follows the whole run.
    void showProgress();
    void runFinished();
    void cleanUp();
    void removeUnfinished();
    void close();

    RenderWindow& window_;
    ProgressDialog& dialog_;
    RunThread* run_;
    int workers_;
    int checkedCount_ = 0;
    std::vector<std::string> sources_;  // the run's checked files, in list order
    std::vector<double> lengths_;       // their lengths when listed
    std::vector<std::string> failed_;   // the sources that failed in the run that ended last
    std::string outputFolder_;          // where that run's outputs went
    QTimer progressTimer_;
    bool open_ = false;
    bool stopping_ = false;        // stop() asked: no boxes, and the dialog closes when the run ends
    bool cleanUpWaiting_ = false;  // Cancel's clean-up waits for the run to stop
};

}  // namespace batch
