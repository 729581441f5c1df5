// SPDX-License-Identifier: GPL-3.0-or-later
// Builds the slider label texts shown in the settings area.
#include "shell/settings_panel/slider_labels.h"

#include <cmath>

namespace shell {

// Turns whole slider positions into label texts; the functions keep no state and don't call each
// other. The volume texts read the position as hundredths of a linear gain, one showing the factor
// itself and the other its decibels, so position 100 gives "1" and "(0.0 dB)". Numbers follow the
// passed locale in the volume texts only.
QString volumeLabelText(int position, const QLocale& locale) {
    const QString prefix = QStringLiteral("Watermark volume: ");
    if (position == 0) return prefix + QStringLiteral("mute");
    QLocale plain = locale;
    plain.setNumberOptions(QLocale::OmitGroupSeparator);
    return prefix + plain.toString(position / 100.0, 'g', 15);
}

QString volumeGainText(int position, const QLocale& locale) {
    // The logarithm below has no finite value at 0, so this return must come first.
    if (position <= 0) return QStringLiteral("(-inf dB)");
    const double db = 20 * std::log10(position / 100.0);
    // Formatted without its sign, so that the sign can be chosen from the rounded text: 50 gives
    // -6.02, then "6.0" and "-".
    const QString number = locale.toString(std::abs(db), 'f', 1);
    // A gain that rounds to 0.0 has no sign.
    const QString sign = number == locale.toString(0.0, 'f', 1) ? QString()
        : db > 0                                                ? QStringLiteral("+")
                                                                : QStringLiteral("-");
    return QStringLiteral("(") + sign + number + QStringLiteral(" dB)");
}

QString panLabelText(int position) {
    const QString prefix = QStringLiteral("Watermark pan: ");
    if (position <= -10) return prefix + QStringLiteral("full left");
    if (position >= 10) return prefix + QStringLiteral("full right");
    if (position == 0) return prefix + QStringLiteral("Center");
    // A negative number brings its own minus; only the plus has to be added.
    return prefix + (position > 0 ? QStringLiteral("+%1").arg(position) : QString::number(position));
}

}  // namespace shell
