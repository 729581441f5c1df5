// SPDX-License-Identifier: GPL-3.0-or-later
// The settings beyond the window's first controls (where and how often the copies go, the
// further watermark files with their gains, each copy's shape and level) as the settings
// files hold them, under the keys of settings/stored_settings.h: one table of key, field
// and range that the command line's preset reader and the window's settings both use, so
// a preset means the same in either.
#pragma once

#include "engine/render_settings.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Copies the fields these keys hold from `from` into `to`; the others stay.
void copyPlacement(const RenderSettings& from, RenderSettings& to);

// Whether `component` (any letter case) is one these keys belong to.
bool isPlacementComponent(std::string_view component);

// The value of one of these keys in `values` as a save writes it (numbers in their shortest
// text, "." whatever the locale; an option that is off as the empty text); a further file's
// key past the files there are reads empty. Nothing for a key that is not one of them.
std::optional<std::string> readPlacementKey(const RenderSettings& values, std::string_view component,
                                            std::string_view property);

// Every one of these keys, then a file and a gain key for each further watermark file of `values`.
std::vector<std::string> placementKeys(const RenderSettings& values);

// The writes of one load into `values`: each key taken within the engine's range for it
// (whole numbers out of range held to it, other values out of range passed over). The
// further files wait for finish, as their two keys come in either order.
class PlacementLoad {
public:
    explicit PlacementLoad(RenderSettings& values) : values_(values) { }
    // False when the key is not one of these or its value is passed over.
    bool write(std::string_view component, std::string_view property, std::string_view value);
    // When the load named a further file, the files replace `values`' in the order of their
    // numbers, a gap closed up; a gain without its file, or an empty file, is dropped.
    void finish();

private:
    RenderSettings& values_;
    std::array<ExtraWatermark, maxWatermarkFiles - 1> files_ {};
    std::array<bool, maxWatermarkFiles - 1> named_ {};
};

}  // namespace engine
