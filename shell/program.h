// SPDX-License-Identifier: GPL-3.0-or-later
// The program entry's sequence: theme, title, the four windows in order, then the
// message loop until the main window closes.
#pragma once

#include "shell/main_window.h"

class QApplication;

namespace batch {
class ProgressDialog;
}

namespace filelist {
class ScanDialog;
}

namespace shell {

class AboutWindow;

class Program {
public:
    // Applies the theme (the default look stays when it cannot), sets the title and
    // creates the main window (running its start-up), the progress dialog, the About
    // window and the folder-scan dialog, all hidden.
    Program(QApplication& app, ShellServices services);
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // Shows the main window, lists `openedPaths` (files and folders named on the command
    // line, as a file manager's "Open with" passes them) as if they were dropped on the
    // file list, and runs the message loop; returns its exit code. After a failed start
    // it returns 1 at once, without showing anything or saving.
    int run(const QStringList& openedPaths = {});

    bool themeApplied() const { return themeApplied_; }
    MainWindow& mainWindow() { return *mainWindow_; }
    batch::ProgressDialog& progressDialog() { return *progressDialog_; }
    AboutWindow& aboutWindow() { return *aboutWindow_; }
    filelist::ScanDialog& scanDialog() { return *scanDialog_; }

private:
    QApplication& app_;
    bool themeApplied_ = false;
    // A window of its own, not the main window's child: the scan disables the main
    // window, which would disable its children with it. It outlives
    // the main window, whose scan refers to it.
    std::unique_ptr<filelist::ScanDialog> scanDialog_;
    // A window of its own for the same reason: a run disables the main window.
    std::unique_ptr<batch::ProgressDialog> progressDialog_;
    std::unique_ptr<MainWindow> mainWindow_;
    AboutWindow* aboutWindow_ = nullptr;
};

}  // namespace shell
