// SPDX-License-Identifier: GPL-3.0-or-later
// The store over the settings library's INI save and load.
#include "shell/settings_panel/control_store.h"

#include <QWidget>

namespace shell {

namespace {
// Saves and loads a list of entries through the settings library, which sees a single Target in
// place of many controls. For each component, Target asks the keyed settings first and falls back
// to the plain controls. A load is framed by startLoad and finishLoad on every keyed settings
// object, while a save just collects their keys.
std::filesystem::path localPath(const QString& path) { return std::filesystem::path(path.toStdString()); }
}  // namespace

class ControlStore::Target final : public settings::PropertyTarget {
public:
    Target(ControlProperties& controls, const std::vector<KeyedSettings*>& keyed)
        : controls_(controls), keyed_(keyed) { }

    bool hasComponent(std::string_view component) const override { return of(component).hasComponent(component); }
    std::optional<std::string> readProperty(std::string_view component, std::string_view property) const override {
        return of(component).readProperty(component, property);
    }
    bool writeProperty(std::string_view component, std::string_view property, std::string_view value) override {
        return of(component).writeProperty(component, property, value);
    }

private:
    // The first keyed settings object that claims the component wins, in the order they were
    // added. The fallback needs no check, since controls_ refuses unknown names itself.
    settings::PropertyTarget& of(std::string_view component) const {
        for (KeyedSettings* keyed : keyed_)
            if (keyed->hasComponent(component)) return *keyed;
        return controls_;
    }

    ControlProperties& controls_;
    const std::vector<KeyedSettings*>& keyed_;
};

ControlStore::ControlStore(QWidget* owner, std::string_view section, std::vector<std::string_view> componentNames)
    : section_(section), controls_(owner, std::move(componentNames)) { }

void ControlStore::appendStoredProps(const QStringList& entries) { storedProps_ += entries; }

bool ControlStore::saveSettings() {
    std::vector<std::string> entries;
    for (const QString& entry : storedProps_)
        entries.push_back(entry.toStdString());
    // Keyed entries follow the stored ones, and their keys are asked for afresh at each save.
    for (const KeyedSettings* keyed : keyed_)
        for (std::string& key : keyed->savedKeys())
            entries.push_back(std::move(key));
    return settings::saveProperties(localPath(iniFile_), section_, entries, Target(controls_, keyed_));
}

settings::LoadReport ControlStore::loadSettings() {
    // Returns before startLoad, so with an empty list the keyed settings hear of no load at all.
    if (storedProps_.isEmpty()) return {};
    // All of them are told before the first value is written, so each can track what this file
    // sets.
    for (KeyedSettings* keyed : keyed_)
        keyed->startLoad();
    Target target(controls_, keyed_);
    settings::LoadReport report = settings::loadProperties(localPath(iniFile_), section_, target);
    // Without a file, finishLoad is skipped and the controls keep their values instead of taking
    // those meant for absent keys.
    if (report.fileFound)
        for (KeyedSettings* keyed : keyed_)
            keyed->finishLoad();
    return report;
}

}  // namespace shell
