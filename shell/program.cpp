// SPDX-License-Identifier: GPL-3.0-or-later
// Runs the program's start in its fixed order.
#include "shell/program.h"

#include "shell/about_window.h"
#include "shell/look/icons.h"
#include "shell/look/theme.h"

#include "batch/progress_dialog.h"
#include "filelist/scan_dialog.h"

#include <QApplication>

namespace shell {

Program::Program(QApplication& app, ShellServices services) : app_(app) {
    // Every window shares one font; the style sheet takes it from the application.
    QApplication::setFont(windowFont());
    themeApplied_ = applyTheme(app);
    QApplication::setApplicationName(QStringLiteral("Sonoglyph"));
    QApplication::setApplicationDisplayName(QStringLiteral("Sonoglyph"));
    // Ties the window to its menu entry, so the desktop shows the entry's name and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("sonoglyph"));
    mainWindow_ = std::make_unique<MainWindow>(std::move(services));
    // The other windows belong to the main window, so they stay over it and go with it.
    progressDialog_ = std::make_unique<batch::ProgressDialog>(programPicture(32), imageListIcon(ImageIndex::cancel),
                                                              imageListIcon(ImageIndex::check));
    aboutWindow_ = new AboutWindow(mainWindow_.get());
    scanDialog_ = std::make_unique<filelist::ScanDialog>(programPicture(32));
    mainWindow_->setProgressDialog(progressDialog_.get());
    mainWindow_->setAboutWindow(aboutWindow_);
    mainWindow_->setScanDialog(scanDialog_.get());
}

Program::~Program() = default;

int Program::run(const QStringList& openedPaths) {
    mainWindow_->show();
    mainWindow_->listDropped(openedPaths);
    return app_.exec();
}

}  // namespace shell
