// SPDX-License-Identifier: GPL-3.0-or-later
// The level controls as the settings files hold them: copying tags, the limiter and the
// tag level, stored under the keys the command line reads from a preset
// ("CommandLine.Limit"), so that a preset means the same in the window and on the
// command line.
#pragma once

#include "shell/settings_panel/keyed_settings.h"

#include <optional>
#include <string>
#include <string_view>

class QCheckBox;
class QDoubleSpinBox;

namespace shell {

// Answers the component "CommandLine" (any letter case) with the properties "Tags"
// ("True" or "False"), "Limit" and "TagLevel" (the number with "." when its box is
// checked, else the empty text, which the command line reads as off). A number is taken
// only within the engine's range for it and checks its box.
class LevelSettings final : public KeyedSettings {
public:
    struct Controls {
        QCheckBox* copyTags;
        QCheckBox* limitPeaks;
        QDoubleSpinBox* limitCeiling;
        QCheckBox* matchTagLevel;
        QDoubleSpinBox* tagLevel;
    };
    explicit LevelSettings(Controls controls) : c_(controls) { }

    bool hasComponent(std::string_view component) const override;
    std::optional<std::string> readProperty(std::string_view component, std::string_view property) const override;
    bool writeProperty(std::string_view component, std::string_view property, std::string_view value) override;

    // The three keys, tags first.
    std::vector<std::string> savedKeys() const override;
    void startLoad() override { setTags_ = setLimit_ = setTagLevel_ = false; }
    // What the file did not set takes its meaning for a file without the key (tags copied,
    // no limiter, no tag level), as on the command line. The numbers stay.
    void finishLoad() override;

private:
    Controls c_;
    bool setTags_ = false;
    bool setLimit_ = false;
    bool setTagLevel_ = false;
};

}  // namespace shell
