// SPDX-License-Identifier: GPL-3.0-or-later
// Loads and applies the theme; a broken theme leaves the default look.
#include "shell/look/theme.h"

#include "shell/look/indicator_style.h"

#include <QApplication>
#include <QFile>
#include <QFontDatabase>
#include <QMetaEnum>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>
#include <QWidget>

#include <optional>

static void initThemeResource() { Q_INIT_RESOURCE(theme); }

namespace shell {

namespace {

std::optional<QString> readText(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return std::nullopt;
    return QString::fromUtf8(file.readAll());
}

// Lines "Role=#rrggbb" or "Group.Role=#rrggbb"; '#' at the start of a line is a comment.
std::optional<QPalette> parsePalette(const QString& text, QPalette palette) {
    const QMetaEnum roles = QMetaEnum::fromType<QPalette::ColorRole>();
    const QMetaEnum groups = QMetaEnum::fromType<QPalette::ColorGroup>();
    int assigned = 0;
    for (const QString& raw : text.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0) return std::nullopt;
        QString key = line.left(eq).trimmed();
        const QColor colour = QColor::fromString(line.mid(eq + 1).trimmed());
        if (!colour.isValid()) return std::nullopt;
        std::optional<QPalette::ColorGroup> group;
        if (const qsizetype dot = key.indexOf(QLatin1Char('.')); dot > 0) {
            bool ok = false;
            const int value = groups.keyToValue(key.left(dot).toLatin1().constData(), &ok);
            if (!ok) return std::nullopt;
            group = static_cast<QPalette::ColorGroup>(value);
            key = key.mid(dot + 1);
        }
        bool ok = false;
        const int role = roles.keyToValue(key.toLatin1().constData(), &ok);
        if (!ok) return std::nullopt;
        if (group)
            palette.setColor(*group, static_cast<QPalette::ColorRole>(role), colour);
        else
            palette.setColor(static_cast<QPalette::ColorRole>(role), colour);
        ++assigned;
    }
    if (assigned == 0) return std::nullopt;
    return palette;
}

}  // namespace

bool applyTheme(QApplication& app, const QString& base) {
    initThemeResource();
    const auto styleSheet = readText(base + QStringLiteral(".qss"));
    const auto paletteText = readText(base + QStringLiteral(".palette"));
    if (!styleSheet || !paletteText) return false;
    // The palette is built on Fusion's own so every role the file leaves out still fits.
    QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"));
    const QPalette start = fusion ? fusion->standardPalette() : app.palette();
    const auto palette = parsePalette(*paletteText, start);
    if (!palette) {
        delete fusion;
        return false;
    }
    if (fusion) app.setStyle(new IndicatorStyle(fusion));  // the application takes ownership
    app.setPalette(*palette);
    app.setStyleSheet(*styleSheet);
    return true;
}

void keepOwnColors(QWidget* widget, const QString& styleSheet) {
    widget->setProperty("keepColors", true);
    widget->setStyleSheet(styleSheet);
}

QFont windowFont() {
    // The layout's fixed places were measured in a narrow sans: prefer the faces with
    // those widths, then whatever sans the platform has.
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    for (const char* family : {"Liberation Sans", "DejaVu Sans Condensed"}) {
        if (QFontDatabase::hasFamily(QString::fromLatin1(family))) {
            font.setFamily(QString::fromLatin1(family));
            break;
        }
    }
    font.setPixelSize(11);
    return font;
}

}  // namespace shell
