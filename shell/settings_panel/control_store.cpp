// SPDX-License-Identifier: GPL-3.0-or-later
// The store over the settings library's INI save and load.
#include "shell/settings_panel/control_store.h"

#include <QWidget>

namespace shell {

namespace {
std::filesystem::path localPath(const QString& path) { return std::filesystem::path(path.toStdString()); }
}  // namespace

ControlStore::ControlStore(QWidget* owner, std::string_view section, std::vector<std::string_view> componentNames)
    : section_(section), controls_(owner, std::move(componentNames)) { }

void ControlStore::appendStoredProps(const QStringList& entries) { storedProps_ += entries; }

bool ControlStore::saveSettings() const {
    std::vector<std::string> entries;
    for (const QString& entry : storedProps_)
        entries.push_back(entry.toStdString());
    return settings::saveProperties(localPath(iniFile_), section_, entries, controls_);
}

settings::LoadReport ControlStore::loadSettings() {
    if (storedProps_.isEmpty()) return {};
    return settings::loadProperties(localPath(iniFile_), section_, controls_);
}

}  // namespace shell
