// RENDER: the progress dialog named and coloured, and what a run needs of this window.
#include "shell/main_window.h"

#include "shell/component_names.h"
#include "shell/look/theme.h"
#include "shell/settings_panel/recent_paths.h"

#include "batch/progress_dialog.h"
#include "batch/render_command.h"

#include "engine/setting_lists.h"
#include "filelist/file_list.h"
#include "filelist/preview_player.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QTimer>

#include <algorithm>

namespace shell {

// Call once, after buildCommandBar: renderButton must exist, and a second call would make another
// RenderCommand that answers the same click. The dialog is dereferenced at once, so it may not be
// null.
void MainWindow::setProgressDialog(batch::ProgressDialog* dialog) {
    progressDialog_ = dialog;
    dialog->setObjectName(objectNameOf(progressDialogName));
    named(dialog->picture, ProgressControl::picture);
    named(dialog->mergingLabel, ProgressControl::mergingLabel);
    named(dialog->processingLabel, ProgressControl::processingLabel);
    named(dialog->overallBar, ProgressControl::overallBar);
    named(dialog->sourceCaption, ProgressControl::sourceCaption);
    named(dialog->sourceLabel, ProgressControl::sourceLabel);
    named(dialog->fileBar, ProgressControl::fileBar);
    named(dialog->destinationCaption, ProgressControl::destinationCaption);
    named(dialog->destinationLabel, ProgressControl::destinationLabel);
    named(dialog->cancelButton, ProgressControl::cancelButton);
    named(dialog->deleteOnCancelCheck, ProgressControl::deleteOnCancelCheck);
    named(dialog->doneButton, ProgressControl::doneButton);
    named(dialog->cleanUpTimer, ProgressControl::cleanupTimer);
    // The bars and the merge caption keep their own colours whatever the theme says.
    for (QProgressBar* bar : {dialog->overallBar, dialog->fileBar})
        keepOwnColors(
            bar,
            QStringLiteral("QProgressBar { border: 1px solid rgb(90, 90, 90); background: rgb(230, 230, 230); }"
                           " QProgressBar::chunk { background: rgb(6, 176, 37); }"));
    keepOwnColors(dialog->mergingLabel, QStringLiteral("QLabel { color: rgb(192, 192, 192); }"));

    // The command gets this window and the dialog by reference and the window as its parent. The
    // lower bound keeps the thread count usable: 8 stays 8, while 0 or less becomes 1.
    renderCommand_ = new batch::RenderCommand(*this, *dialog, std::max(1, QThread::idealThreadCount()), this);
    connect(renderButton, &QPushButton::clicked, renderCommand_, &batch::RenderCommand::start);
}

void MainWindow::focusFileList() { fileList->setFocus(); }

// A run does not play over its render: the preview stops as its own stop button does.
void MainWindow::stopPreview() {
    // Only a playing preview is stopped; an idle player is left alone.
    if (previewPlayer_->isPlaying()) previewPlayer_->stop();
}

// Counts all top-level rows, checked or not, so it can be larger than the number of checkedPaths.
int MainWindow::rowCount() const { return fileList->topLevelItemCount(); }

std::vector<std::string> MainWindow::checkedPaths() const { return fileList->checkedPaths(); }

// settingsFromControls reads the suffix from this box, so settings taken after this call carry the
// default.
void MainWindow::useDefaultSuffix() { suffixBox->setText(QString::fromUtf8(engine::defaultSuffix)); }

// The path arrives as UTF-8, which is what fromStdString expects.
void MainWindow::rememberOutputDirectory(const std::string& dir) { recentPaths_->add(QString::fromStdString(dir)); }

}  // namespace shell
