// SPDX-License-Identifier: GPL-3.0-or-later
// The progress and folder-scan dialogs are built below the window, which gives their
// controls the component names of the table and the colours they keep under any theme.
#pragma once

namespace batch {
class ProgressDialog;
}

namespace filelist {
class ScanDialog;
}

namespace shell {

// Names the dialog and its controls; its bars and merge caption keep their own colours.
void nameProgressDialog(batch::ProgressDialog& dialog);
// Names the dialog and its controls.
void nameScanDialog(filelist::ScanDialog& dialog);

}  // namespace shell
