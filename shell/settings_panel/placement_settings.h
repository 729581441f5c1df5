// SPDX-License-Identifier: GPL-3.0-or-later
// The placement dialog's settings as the settings files hold them: where and how often the
// copies go, the further watermark files with their gains, and each copy's shape and level,
// under the keys the command line reads from a preset ("Placement.EveryBars",
// "Watermarks.File2"), so that a preset means the same in the window and on the command line.
#pragma once

#include "shell/settings_panel/keyed_settings.h"

#include "engine/placement_keys.h"
#include "engine/render_settings.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace shell {

// Answers the components "Placement", "Watermarks" and "Copies" (any letter case) over the
// placement fields of `values`. A load starts from the defaults and takes each key within
// the engine's range for it, as the command line's reader does: whole numbers out of range
// held to it, other values out of range passed over. The further files come in the order
// of their numbers, a gap closed up; a gain without its file is dropped. What a load writes
// reaches `values` only when the file was read to its end (finishLoad), so a file that
// cannot be opened changes nothing.
class PlacementSettings final : public KeyedSettings {
public:
    // `loaded` runs after a load that changed the values.
    PlacementSettings(engine::RenderSettings& values, std::function<void()> loaded)
        : values_(values), loaded_(std::move(loaded)) { }

    bool hasComponent(std::string_view component) const override;
    std::optional<std::string> readProperty(std::string_view component, std::string_view property) const override;
    bool writeProperty(std::string_view component, std::string_view property, std::string_view value) override;

    // Every placement key, then a file and a gain key for each further watermark file.
    std::vector<std::string> savedKeys() const override;
    void startLoad() override;
    void finishLoad() override;

private:
    engine::RenderSettings& values_;
    std::function<void()> loaded_;
    // What a load has set so far; the values change only when the whole file was read.
    engine::RenderSettings loading_;
    std::optional<engine::PlacementLoad> load_ {std::in_place, loading_};
};

}  // namespace shell
