// SPDX-License-Identifier: GPL-3.0-or-later
// Loading and saving presets, the settings file and the preset menu.
#include "shell/settings_panel/control_presets.h"

#include "shell/dialogs.h"
#include "shell/look/icons.h"
#include "shell/settings_panel/control_store.h"
#include "shell/settings_panel/recent_paths.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

namespace shell {

QString presetMenuCaption(const QString& fileName) {
    QString caption = fileName;
    for (QChar& c : caption) {
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) c = QChar(c.unicode() - 'A' + 'a');
    }
    if (!caption.isEmpty() && caption[0] >= QLatin1Char('a') && caption[0] <= QLatin1Char('z'))
        caption[0] = QChar(caption[0].unicode() - 'a' + 'A');
    return caption.left(caption.indexOf(QLatin1Char('.')));
}

QStringList presetFiles(const QString& folder) {
    QStringList files;
    // By name, as a listing on the original system comes, rather than in the arbitrary
    // order of this file system's directory.
    const QDir dir(folder);
    for (const QFileInfo& file : dir.entryInfoList(QDir::Files | QDir::Hidden, QDir::Name | QDir::IgnoreCase)) {
        const QString path = file.absoluteFilePath();
        if (path.mid(path.lastIndexOf(QLatin1Char('.')) + 1).toLower() == QLatin1String("wp")) files << path;
    }
    return files;
}

QString repairedWatermarkPath(const QString& path, const QString& programFolder) {
    if (QFileInfo(path).isFile()) return path;
    const qsizetype folderEnd = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    const QString beside = programFolder + QStringLiteral("watermarks/") + path.mid(folderEnd + 1);
    return QFileInfo(beside).isFile() ? beside : path;
}

ControlPresets::ControlPresets(Parts parts, QWidget* parent)
    : QObject(parent), parts_(std::move(parts)), parent_(parent) {
    parts_.store.setIniFile(settingsFile());
    connect(parts_.saveButton, &QPushButton::clicked, this, &ControlPresets::savePresetByDialog);
    connect(parts_.loadButton, &QToolButton::clicked, this, &ControlPresets::loadPresetByDialog);
    connect(parts_.menu, &QMenu::aboutToShow, this, &ControlPresets::fillMenu);
}

void ControlPresets::loadPreset(const QString& path) {
    parts_.store.setIniFile(path);
    parts_.store.loadSettings();
    parts_.watermarkBox->setEditText(repairedWatermarkPath(parts_.watermarkBox->currentText(), parts_.programFolder));
    if (!QFileInfo(parts_.outputDirBox->currentText()).isDir()) parts_.outputDirBox->setEditText(QString());
    parts_.store.setIniFile(settingsFile());
    parts_.recent.add(parts_.watermarkBox->currentText());
    parts_.recent.add(parts_.outputDirBox->currentText());
}

void ControlPresets::fillMenu() {
    parts_.menu->clear();
    for (const QString& path : presetFiles(presetsFolder())) {
        // "&" in a file name is a letter of its caption, not a keyboard accelerator.
        const QString caption
            = presetMenuCaption(QFileInfo(path).fileName()).replace(QLatin1Char('&'), QStringLiteral("&&"));
        QAction* item = parts_.menu->addAction(imageListIcon(ImageIndex::preset), caption);
        connect(item, &QAction::triggered, this, [this, path] { loadPreset(path); });
    }
}

bool ControlPresets::saveSettingsFile() {
    parts_.store.setIniFile(settingsFile());
    return parts_.store.saveSettings();
}

void ControlPresets::savePresetByDialog() {
    // The folder is made on the first save, so the dialog can start in it.
    QDir().mkpath(presetsFolder());
    QString path = parts_.dialogs.saveFile(parent_, QStringLiteral("Save preset"), presetsFolder(),
                                           QStringLiteral("Preset file (*.wp)"));
    if (path.isEmpty()) return;
    if (QFileInfo(path).suffix().isEmpty()) {
        // The dialog asked about the name as typed; the name with ".wp" is asked about here.
        path += QStringLiteral(".wp");
        if (QFileInfo::exists(path)
            && parts_.dialogs.question(parent_,
                                       QStringLiteral("%1 already exists.\nDo you want to replace it?").arg(path))
                != Dialogs::Answer::yes)
            return;
    }
    parts_.store.setIniFile(path);
    const bool saved = parts_.store.saveSettings();
    parts_.store.setIniFile(settingsFile());
    // The user asked for this file: a preset that silently fails to appear would be lost.
    if (!saved) parts_.dialogs.error(parent_, QStringLiteral("cannot save preset %1: it cannot be written").arg(path));
}

void ControlPresets::loadPresetByDialog() {
    const QString path = parts_.dialogs.openFile(parent_, QStringLiteral("Load preset"), presetsFolder(),
                                                 QStringLiteral("Preset files (*.wp)"));
    if (!path.isEmpty()) loadPreset(path);
}

}  // namespace shell
