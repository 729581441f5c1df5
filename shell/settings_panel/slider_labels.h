// SPDX-License-Identifier: GPL-3.0-or-later
// The texts of the volume and pan labels beside the two sliders.
#pragma once

#include <QLocale>
#include <QString>

namespace shell {

// "Watermark volume: " and the gain position / 100 in shortest decimal form with the
// locale's decimal separator (1, 1.5, 0.05), or "mute" at position 0.
QString volumeLabelText(int position, const QLocale& locale = QLocale());

// The gain of the volume slider's `position` in dB, with one decimal, the locale's decimal
// separator and a sign but at 0: "(0.0 dB)", "(+6.0 dB)", "(-40.0 dB)", "(-inf dB)" at 0.
QString volumeGainText(int position, const QLocale& locale = QLocale());

// "Watermark pan: " and "full left" (-10), "full right" (10), "Center" (0), "+N"
// for 1..9 or "-N" for -9..-1.
QString panLabelText(int position);

}  // namespace shell
