// SPDX-License-Identifier: GPL-3.0-or-later
// The presets of the window's controls: the stored settings saved to and loaded from
// "*.wp" files, the "Load preset" button's menu of the presets folder, and the settings
// file read at start and written at close in the same format.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QComboBox;
class QMenu;
class QPushButton;
class QToolButton;

namespace shell {

class Dialogs;
class ControlStore;
class RecentPaths;

// The menu caption of a preset file: A to Z lower case, the first character upper case
// when it is a letter a to z, cut before the first "." ("Radio SPOT.mix.wp" gives
// "Radio spot").
QString presetMenuCaption(const QString& fileName);

// The full paths of the files directly in `folder` whose text after the last "." is
// "wp" in any letter case, by name; empty when the folder is missing.
QStringList presetFiles(const QString& folder);

// The watermark path a loaded preset leaves in the box: `path` when a file exists there,
// else the file of the same name in `programFolder` + "watermarks/" when that exists,
// else `path` unchanged. Both "/" and "\" end a folder, so a path from another system
// finds its file here too.
QString repairedWatermarkPath(const QString& path, const QString& programFolder);

class ControlPresets : public QObject {
    Q_OBJECT
public:
    struct Parts {
        QString programFolder;  // ends with "/"
        ControlStore& store;
        RecentPaths& recent;
        Dialogs& dialogs;
        QComboBox* watermarkBox;
        QComboBox* outputDirBox;
        QPushButton* saveButton;
        QToolButton* loadButton;  // its menu lists the presets
        QMenu* menu;
    };

    // Connects the two buttons and the menu; the store's file is the settings file
    // from here on.
    ControlPresets(Parts parts, QWidget* parent);

    QString settingsFile() const { return parts_.programFolder + QStringLiteral("settings.ini"); }
    QString presetsFolder() const { return parts_.programFolder + QStringLiteral("presets"); }

    // Loads `path` into the stored controls, repairs the two path boxes and records
    // both paths in the recent lists. A missing or damaged file sets what it can.
    void loadPreset(const QString& path);
    // Rebuilds the menu from the presets folder's current content.
    void fillMenu();
    // Writes the settings file; false when it could not be written.
    bool saveSettingsFile();

    // "Save preset": a save dialog in the presets folder, then the stored settings.
    void savePresetByDialog();
    // "Load preset": an open dialog in the presets folder, then loadPreset.
    void loadPresetByDialog();

private:
    Parts parts_;
    QWidget* parent_;
};

}  // namespace shell
