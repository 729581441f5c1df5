// SPDX-License-Identifier: GPL-3.0-or-later
// The placement dialog as a user reaches it: opened by "Placement…", its controls found
// by their names, its further watermark files added through Add….
#pragma once

#include "shell_fixture.h"

#include "engine/render_settings.h"
#include "shell/component_names.h"
#include "shell/placement_dialog.h"

namespace testing_support {

// Clicks "Placement…" and returns the dialog it opened (null when none is shown).
shell::PlacementDialog* openPlacementDialog(ShellFixture& f);

// A control of the open placement dialog by its role; null when missing.
template <typename Widget> Widget* placementControl(ShellFixture& f, shell::PlacementControl role) {
    auto* dialog = f.mainWindow().findChild<shell::PlacementDialog*>();
    return dialog ? dialog->findChild<Widget*>(shell::objectNameOf(role)) : nullptr;
}

// Sets every control of the open dialog to what `s` holds, its further watermark files
// through Add… (removing those it listed), without pressing OK.
void setPlacementControls(ShellFixture& f, const engine::RenderSettings& s);

// Presses the dialog's OK or Cancel.
void acceptPlacement(ShellFixture& f);
void cancelPlacement(ShellFixture& f);

}  // namespace testing_support
