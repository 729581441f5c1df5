// SPDX-License-Identifier: GPL-3.0-or-later
// The program's look: the Cyan Dusk style sheet and palette carried as a resource.
#pragma once

#include <QFont>
#include <QString>

class QApplication;
class QWidget;

namespace shell {

// Applies the style sheet and palette found at `base` + ".qss" and ".palette" to the
// whole application. When either is missing or malformed nothing is changed and the
// result is false: the default look stays.
bool applyTheme(QApplication& app, const QString& base = QStringLiteral(":/theme/cyan_dusk"));

// Gives `widget` colours of its own that the theme does not change.
void keepOwnColors(QWidget* widget, const QString& styleSheet);

// The windows' font: the platform's sans font at 11 pixels.
QFont windowFont();

}  // namespace shell
