// SPDX-License-Identifier: GPL-3.0-or-later
// Builds the slider label texts shown in the settings area.
#include "shell/settings_panel/slider_labels.h"

namespace shell {

QString volumeLabelText(int position, const QLocale& locale) {
    const QString prefix = QStringLiteral("Watermark volume: ");
    if (position == 0) return prefix + QStringLiteral("mute");
    QLocale plain = locale;
    plain.setNumberOptions(QLocale::OmitGroupSeparator);
    return prefix + plain.toString(position / 100.0, 'g', 15);
}

QString panLabelText(int position) {
    const QString prefix = QStringLiteral("Watermark pan: ");
    if (position <= -10) return prefix + QStringLiteral("full left");
    if (position >= 10) return prefix + QStringLiteral("full right");
    if (position == 0) return prefix + QStringLiteral("Center");
    return prefix + (position > 0 ? QStringLiteral("+%1").arg(position) : QString::number(position));
}

}  // namespace shell
