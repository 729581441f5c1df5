// SPDX-License-Identifier: GPL-3.0-or-later
// The placement settings read and set as the command line's preset keys, through the
// engine's one table of them.
#include "shell/settings_panel/placement_settings.h"

namespace shell {

bool PlacementSettings::hasComponent(std::string_view component) const {
    return engine::isPlacementComponent(component);
}

std::optional<std::string> PlacementSettings::readProperty(std::string_view component,
                                                           std::string_view property) const {
    return engine::readPlacementKey(values_, component, property);
}

bool PlacementSettings::writeProperty(std::string_view component, std::string_view property, std::string_view value) {
    return load_->write(component, property, value);
}

std::vector<std::string> PlacementSettings::savedKeys() const { return engine::placementKeys(values_); }

void PlacementSettings::startLoad() {
    loading_ = engine::RenderSettings {};
    load_.emplace(loading_);
}

void PlacementSettings::finishLoad() {
    load_->finish();
    engine::RenderSettings before = values_;
    engine::copyPlacement(loading_, values_);
    if (!(before == values_) && loaded_) loaded_();
}

}  // namespace shell
