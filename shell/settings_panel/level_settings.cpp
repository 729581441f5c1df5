// SPDX-License-Identifier: GPL-3.0-or-later
// The level controls read and set as the command line's preset keys.
#include "shell/settings_panel/level_settings.h"

#include "engine/render_settings.h"
#include "settings/ini_file.h"
#include "settings/stored_settings.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QString>

namespace shell {

namespace {

using settings::equalIgnoringCase;

// The component and property names of the command line's keys.
const settings::PropertyName tagsName = settings::splitEntry(settings::tagsKey);
const settings::PropertyName limitName = settings::splitEntry(settings::limitKey);
const settings::PropertyName tagLevelName = settings::splitEntry(settings::tagLevelKey);

// The number as the command line parses it: "." whatever the locale, the box's decimals.
std::string numberText(const QDoubleSpinBox* box) {
    // The decimals are fixed, so a value of -1 in a box with one decimal gives "-1.0".
    return QString::number(box->value(), 'f', box->decimals()).toStdString();
}

// Checks `check` and shows `value` in `box` when the text is a number `accepts`.
bool takeNumber(std::string_view value, bool (*accepts)(double), QCheckBox* check, QDoubleSpinBox* box) {
    const std::optional<double> number = settings::parseDecimal(value);
    // Both tests come before either control is touched, so a refused value leaves the check box
    // and the number as they were.
    if (!number || !accepts(*number)) return false;
    box->setValue(*number);
    check->setChecked(true);
    return true;
}

}  // namespace

// The component of tagsName stands for all three keys, so this works only while they share one
// component.
bool LevelSettings::hasComponent(std::string_view component) const {
    return equalIgnoringCase(component, tagsName.component);
}

// A check box and its number travel in one key: checked, the key holds the number; unchecked, it
// holds empty text. The empty optional is kept for names that are not answered here.
std::optional<std::string> LevelSettings::readProperty(std::string_view component, std::string_view property) const {
    if (!hasComponent(component)) return std::nullopt;
    if (equalIgnoringCase(property, tagsName.property)) return settings::booleanText(c_.copyTags->isChecked());
    if (equalIgnoringCase(property, limitName.property))
        return c_.limitPeaks->isChecked() ? numberText(c_.limitCeiling) : std::string();
    if (equalIgnoringCase(property, tagLevelName.property))
        return c_.matchTagLevel->isChecked() ? numberText(c_.tagLevel) : std::string();
    return std::nullopt;
}

// Each branch records in its own flag whether a usable value arrived. A refused value does not set
// the flag, so unless another write did, finishLoad treats that key as absent.
bool LevelSettings::writeProperty(std::string_view component, std::string_view property, std::string_view value) {
    if (!hasComponent(component)) return false;
    if (equalIgnoringCase(property, tagsName.property)) {
        const std::optional<bool> copy = settings::parseBoolean(value);
        if (copy) c_.copyTags->setChecked(*copy);
        // The "or" keeps an earlier success: if the key comes twice and the second text is no
        // boolean, the first value stands and finishLoad leaves it alone.
        setTags_ = setTags_ || copy.has_value();
        return copy.has_value();
    }
    if (equalIgnoringCase(property, limitName.property)) {
        const bool taken = takeNumber(value, engine::validCeiling, c_.limitPeaks, c_.limitCeiling);
        setLimit_ = setLimit_ || taken;
        return taken;
    }
    if (equalIgnoringCase(property, tagLevelName.property)) {
        const bool taken = takeNumber(value, engine::validTagLevel, c_.matchTagLevel, c_.tagLevel);
        setTagLevel_ = setTagLevel_ || taken;
        return taken;
    }
    return false;
}

// All three keys are listed at every save, whatever the check boxes say, so an unchecked level is
// written as empty text rather than left out.
std::vector<std::string> LevelSettings::savedKeys() const {
    return {std::string(settings::tagsKey), std::string(settings::limitKey), std::string(settings::tagLevelKey)};
}

// Runs after the file's values are written, as it relies on the flags that writeProperty set. The
// fallbacks come from a default RenderSettings, so the panel follows the engine's own defaults.
// Only the check boxes change: the numbers stay in their boxes even when a level is switched off.
void LevelSettings::finishLoad() {
    const engine::RenderSettings defaults;
    if (!setTags_) c_.copyTags->setChecked(defaults.copyTags);
    if (!setLimit_) c_.limitPeaks->setChecked(defaults.limitCeiling.has_value());
    if (!setTagLevel_) c_.matchTagLevel->setChecked(defaults.tagLevel.has_value());
}

}  // namespace shell
