// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the program's picture as the PNG files of a hicolor icon theme, so the menu
// entry wears the very icon the window draws.
#include "shell/look/icons.h"

#include <QDir>
#include <QGuiApplication>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fputs("usage: render_program_icon FOLDER SIZE...\n"
                   "writes FOLDER/<SIZE>x<SIZE>/apps/sonoglyph.png for each SIZE\n",
                   stderr);
        return 2;
    }
    QGuiApplication app(argc, argv);  // pixmaps need one; run it with QT_QPA_PLATFORM=offscreen
    const QString folder = QString::fromLocal8Bit(argv[1]);
    for (int i = 2; i < argc; ++i) {
        const int size = QString::fromLatin1(argv[i]).toInt();
        const QString appsFolder = QStringLiteral("%1/%2x%2/apps").arg(folder).arg(size);
        const QString file = appsFolder + QStringLiteral("/sonoglyph.png");
        if (size <= 0 || !QDir().mkpath(appsFolder) || !shell::programPicture(size).save(file, "PNG")) {
            std::fprintf(stderr, "render_program_icon: cannot write %s\n", qPrintable(file));
            return 1;
        }
    }
    return 0;
}
