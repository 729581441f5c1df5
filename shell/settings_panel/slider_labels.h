// SPDX-License-Identifier: GPL-3.0-or-later
// The texts of the volume and pan labels beside the two sliders.
#pragma once

#include <QLocale>
#include <QString>

namespace shell {

// "Watermark volume: " and the gain position / 100 in shortest decimal form with the
// locale's decimal separator (1, 1.5, 0.05), or "mute" at position 0.
QString volumeLabelText(int position, const QLocale& locale = QLocale());

// "Watermark pan: " and "full left" (-10), "full right" (10), "Center" (0), "+N"
// for 1..9 or "-N" for -9..-1.
QString panLabelText(int position);

}  // namespace shell
