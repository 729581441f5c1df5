// SPDX-License-Identifier: GPL-3.0-or-later
// The store of the settings panel's controls: a list of stored entries ("Edit3.Text")
// written to and read from one INI file in one section. A registry target has no place
// on this platform; the store knows INI files only.
#pragma once

#include "settings/property_store.h"
#include "shell/settings_panel/control_properties.h"
#include "shell/settings_panel/keyed_settings.h"

#include <QString>
#include <QStringList>

#include <string_view>
#include <vector>

namespace shell {

class ControlStore {
public:
    // Stores controls of `owner` reachable through `componentNames`, in the files'
    // section `section`.
    ControlStore(QWidget* owner, std::string_view section, std::vector<std::string_view> componentNames);

    // `keyed` answers its components' keys from here on, before the controls: its keys are
    // saved after the stored entries, and a file loaded without them gives them their
    // meaning for such a file (see KeyedSettings).
    void addKeyedSettings(KeyedSettings* keyed) { keyed_.push_back(keyed); }

    // Appends entries to the stored list; the list is never cleared.
    void appendStoredProps(const QStringList& entries);
    const QStringList& storedProps() const { return storedProps_; }

    // The file that saveSettings and loadSettings use.
    void setIniFile(const QString& path) { iniFile_ = path; }
    const QString& iniFile() const { return iniFile_; }

    // Writes each stored entry's current value into the file, other sections kept.
    // Nothing happens with an empty list; false when the file was not written.
    bool saveSettings();
    // Sets every key of the file's section into its control. Nothing happens with an
    // empty list; the report says what was not applied.
    settings::LoadReport loadSettings();

private:
    // The controls and the keyed settings as one target.
    class Target;

    std::string section_;
    ControlProperties controls_;
    std::vector<KeyedSettings*> keyed_;
    QStringList storedProps_;
    QString iniFile_ = QStringLiteral("Settings.ini");
};

}  // namespace shell
