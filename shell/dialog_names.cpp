// SPDX-License-Identifier: GPL-3.0-or-later
// Component names and own colours of the progress and folder-scan dialogs.
#include "shell/dialog_names.h"

#include "shell/component_names.h"
#include "shell/look/theme.h"

#include "batch/progress_dialog.h"
#include "filelist/scan_dialog.h"

#include <QCheckBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

namespace shell {

// Walks the public control pointers of a dialog that is already built and gives each the object
// name of its role, after naming the dialog itself. The controls have to exist at this point,
// since named dereferences every pointer. Names come from the tables by role, so a changed table
// row needs no change here. The progress dialog then also gets fixed style sheets for its two bars
// and its merge caption, while the scan dialog gets names alone.
void nameProgressDialog(batch::ProgressDialog& dialog) {
    dialog.setObjectName(objectNameOf(progressDialogName));
    named(dialog.picture, ProgressControl::picture);
    named(dialog.mergingLabel, ProgressControl::mergingLabel);
    named(dialog.processingLabel, ProgressControl::processingLabel);
    named(dialog.overallBar, ProgressControl::overallBar);
    named(dialog.sourceCaption, ProgressControl::sourceCaption);
    named(dialog.sourceLabel, ProgressControl::sourceLabel);
    named(dialog.fileBar, ProgressControl::fileBar);
    named(dialog.destinationCaption, ProgressControl::destinationCaption);
    named(dialog.destinationLabel, ProgressControl::destinationLabel);
    named(dialog.cancelButton, ProgressControl::cancelButton);
    named(dialog.deleteOnCancelCheck, ProgressControl::deleteOnCancelCheck);
    named(dialog.doneButton, ProgressControl::doneButton);
    // The member is spelled cleanUpTimer and the role cleanupTimer. Both mean the control named
    // "Timer1".
    named(dialog.cleanUpTimer, ProgressControl::cleanupTimer);
    // The bars and the merge caption keep their own colours whatever the theme says.
    for (QProgressBar* bar : {dialog.overallBar, dialog.fileBar})
        keepOwnColors(
            bar,
            QStringLiteral("QProgressBar { border: 1px solid rgb(90, 90, 90); background: rgb(230, 230, 230); }"
                           " QProgressBar::chunk { background: rgb(6, 176, 37); }"));
    // A type selector limits the rule to labels, here a light grey text.
    keepOwnColors(dialog.mergingLabel, QStringLiteral("QLabel { color: rgb(192, 192, 192); }"));
}

void nameScanDialog(filelist::ScanDialog& dialog) {
    dialog.setObjectName(objectNameOf(scanDialogName));
    named(dialog.picture, ScanControl::picture);
    // Members and roles use different words here: searchingCaption is folderCaption ("Label1"),
    // and addingCaption below is fileCaption ("Label3").
    named(dialog.searchingCaption, ScanControl::folderCaption);
    named(dialog.folderLabel, ScanControl::folderLabel);
    named(dialog.addingCaption, ScanControl::fileCaption);
    named(dialog.fileLabel, ScanControl::fileLabel);
    // The member `line` fills the separator role, "Bevel1".
    named(dialog.line, ScanControl::separator);
    named(dialog.cancelButton, ScanControl::cancelButton);
}

}  // namespace shell
