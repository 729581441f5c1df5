// SPDX-License-Identifier: GPL-3.0-or-later
// Chooses the program folder: beside the executable, or the per-user config folder.
#include "shell/program_folder.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace shell {

namespace {
QString withSlash(const QString& folder) {
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}
}  // namespace

bool folderIsWritable(const QString& folder) {
    // Permission bits lie for root and for read-only mounts; a real file does not.
    QTemporaryFile probe(withSlash(folder) + QStringLiteral(".sonoglyph-probe-XXXXXX"));
    return probe.open();
}

bool isInstalledProgramFolder(const QString& folder) {
    return QFileInfo::exists(QDir(folder).filePath(QStringLiteral(SONOGLYPH_MENU_ENTRY_FROM_BINDIR)));
}

QString resolveProgramFolder(const QString& executableFolder) {
    if (!isInstalledProgramFolder(executableFolder) && folderIsWritable(executableFolder))
        return withSlash(QDir::cleanPath(executableFolder));
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    const QString perUser = QDir::cleanPath(config + QStringLiteral("/sonoglyph"));
    if (!config.isEmpty() && QDir().mkpath(perUser)) return withSlash(perUser);
    return withSlash(QDir::cleanPath(executableFolder));
}

}  // namespace shell
