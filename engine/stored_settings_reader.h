// SPDX-License-Identifier: GPL-3.0-or-later
// Reads a preset or settings file straight into the render settings value, for a program
// without a window: the same keys and the same ranges as the window's controls.
#pragma once

#include "engine/render_settings.h"
#include "settings/property_store.h"

#include <filesystem>
#include <set>
#include <string>
#include <string_view>

namespace engine {

// What a read set, from which settings, and what it passed over.
struct StoredSettingsRead {
    RenderSettings settings;
    std::set<std::string> setKeys;  // the keys the read set, lower case ("spinedit2.value")
    settings::LoadReport report;    // fileFound false: nothing was set
    bool wasSet(std::string_view key) const;
};

// Reads section "Form1" of the file at `path` over `start`: each key sets its field as the
// window's control would take it (numbers held in the control's range, negative insertion
// times raised to 0, list indexes only within the list, giving the item's text), and the
// command line's keys within their ranges. Everything else is skipped and reported.
StoredSettingsRead readStoredSettings(const std::filesystem::path& path, RenderSettings start = {});

}  // namespace engine
