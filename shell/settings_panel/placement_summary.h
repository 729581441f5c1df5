// SPDX-License-Identifier: GPL-3.0-or-later
// The short line beside the "Placement…" button that says which of the dialog's settings
// are active, so the user need not open it to know.
#pragma once

#include "engine/render_settings.h"

#include <QString>

namespace shell {

// "every 8 bars from bar 1, 2 tags in turn, ducked 6 dB": the placement settings of `s`
// that differ from the defaults, in the dialog's order; empty when none does. The level
// per copy counts only while `s` has a tag level.
QString placementSummary(const engine::RenderSettings& s);

}  // namespace shell
