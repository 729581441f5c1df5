// SPDX-License-Identifier: GPL-3.0-or-later
// The placement settings read and set as the command line's preset keys.
#include "shell/settings_panel/placement_settings.h"

#include "settings/ini_file.h"
#include "settings/stored_settings.h"

#include <algorithm>
#include <charconv>

namespace shell {

namespace {

using S = engine::RenderSettings;
using settings::equalIgnoringCase;

// The shortest text that reads back as `value`, with "." whatever the locale.
std::string decimalText(double value) {
    std::array<char, 32> text {};
    const auto end = std::to_chars(text.data(), text.data() + text.size(), value).ptr;
    return {text.data(), end};
}

// One key with how its value is read from and written into the settings.
struct Field {
    std::string_view key;
    std::string (*read)(const S&);
    bool (*write)(S&, std::string_view);
};

template <bool S::*field> Field flag(std::string_view key) {
    return {key, [](const S& s) { return settings::booleanText(s.*field); },
            [](S& s, std::string_view value) {
                const std::optional<bool> flag = settings::parseBoolean(value);
                if (flag) s.*field = *flag;
                return flag.has_value();
            }};
}

// A whole number, held to min..max as the command line's reader holds it.
template <int S::*field, int min, int max> Field number(std::string_view key) {
    return {key, [](const S& s) { return std::to_string(s.*field); },
            [](S& s, std::string_view value) {
                const std::optional<int> number = settings::parseInteger(value);
                if (number) s.*field = std::clamp(*number, min, max);
                return number.has_value();
            }};
}

template <double S::*field, bool (*accepts)(double)> Field decimal(std::string_view key) {
    return {key, [](const S& s) { return decimalText(s.*field); },
            [](S& s, std::string_view value) {
                const std::optional<double> number = settings::parseDecimal(value);
                const bool taken = number && accepts(*number);
                if (taken) s.*field = *number;
                return taken;
            }};
}

// A number that may be off: the empty text when it is.
template <std::optional<double> S::*field, bool (*accepts)(double)> Field optionalDecimal(std::string_view key) {
    return {key, [](const S& s) { return (s.*field) ? decimalText(*(s.*field)) : std::string(); },
            [](S& s, std::string_view value) {
                const std::optional<double> number = settings::parseDecimal(value);
                const bool taken = number && accepts(*number);
                if (taken) s.*field = *number;
                return taken;
            }};
}

Field rotation(std::string_view key) {
    return {key, [](const S& s) { return std::to_string(static_cast<int>(s.rotation)); },
            [](S& s, std::string_view value) {
                const std::optional<int> index = settings::parseInteger(value);
                const bool taken = index && (*index == 0 || *index == 1);
                if (taken) s.rotation = static_cast<engine::TagRotation>(*index);
                return taken;
            }};
}

const std::array<Field, 15>& fields() {
    using namespace settings;
    static const std::array<Field, 15> all {
        flag<&S::onBeat>(onBeatKey),
        number<&S::everyBars, engine::barsRange.min, engine::barsRange.max>(everyBarsKey),
        number<&S::fromBar, engine::fromBarRange.min, engine::fromBarRange.max>(fromBarKey),
        optionalDecimal<&S::bpm, engine::validBpm>(bpmKey),
        number<&S::repeatIntervalMax, 0, engine::repeatIntervalRange.max>(intervalMaxKey),
        number<&S::jitter, engine::jitterRange.min, engine::jitterRange.max>(jitterKey),
        flag<&S::endTag>(endTagKey),
        decimal<&S::watermarkGainDb, engine::validWatermarkGain>(watermarkGainKey),
        rotation(rotationKey),
        number<&S::fadeMs, engine::fadeRange.min, engine::fadeRange.max>(fadeKey),
        optionalDecimal<&S::duckDb, engine::validDuck>(duckKey),
        number<&S::duckAttackMs, engine::duckRampRange.min, engine::duckRampRange.max>(duckAttackKey),
        number<&S::duckReleaseMs, engine::duckRampRange.min, engine::duckRampRange.max>(duckReleaseKey),
        flag<&S::tagLevelPerCopy>(perCopyLevelKey),
        decimal<&S::perCopyRangeDb, engine::validPerCopyRange>(perCopyRangeKey),
    };
    return all;
}

const Field* fieldOf(std::string_view component, std::string_view property) {
    for (const Field& field : fields()) {
        const settings::PropertyName name = settings::splitEntry(field.key);
        if (equalIgnoringCase(component, name.component) && equalIgnoringCase(property, name.property)) return &field;
    }
    return nullptr;
}

// The further files' keys: the component and the property before the number.
const settings::PropertyName fileStemName = settings::splitEntry(settings::watermarkFileKeyStem);
const settings::PropertyName gainStemName = settings::splitEntry(settings::watermarkGainKeyStem);
const std::string_view watermarksComponent = fileStemName.component;
const std::string_view fileStem = fileStemName.property;
const std::string_view gainStem = gainStemName.property;

}  // namespace

void copyPlacement(const engine::RenderSettings& from, engine::RenderSettings& to) {
    to.onBeat = from.onBeat;
    to.everyBars = from.everyBars;
    to.fromBar = from.fromBar;
    to.bpm = from.bpm;
    to.repeatIntervalMax = from.repeatIntervalMax;
    to.jitter = from.jitter;
    to.endTag = from.endTag;
    to.watermarkGainDb = from.watermarkGainDb;
    to.moreWatermarks = from.moreWatermarks;
    to.rotation = from.rotation;
    to.fadeMs = from.fadeMs;
    to.duckDb = from.duckDb;
    to.duckAttackMs = from.duckAttackMs;
    to.duckReleaseMs = from.duckReleaseMs;
    to.tagLevelPerCopy = from.tagLevelPerCopy;
    to.perCopyRangeDb = from.perCopyRangeDb;
}

std::optional<int> PlacementSettings::fileNumber(std::string_view property, std::string_view stem) {
    if (property.size() <= stem.size() || !equalIgnoringCase(property.substr(0, stem.size()), stem))
        return std::nullopt;
    const std::string_view digits = property.substr(stem.size());
    // Only the spelling a save writes: no sign, no leading zero.
    if (digits.front() < '1' || digits.front() > '9') return std::nullopt;
    const std::optional<int> number = settings::parseInteger(digits);
    if (!number || *number < 2 || *number > engine::maxWatermarkFiles) return std::nullopt;
    return number;
}

bool PlacementSettings::hasComponent(std::string_view component) const {
    for (const Field& field : fields())
        if (equalIgnoringCase(component, settings::splitEntry(field.key).component)) return true;
    return false;
}

std::optional<std::string> PlacementSettings::readProperty(std::string_view component,
                                                           std::string_view property) const {
    if (const Field* field = fieldOf(component, property)) return field->read(values_);
    if (!equalIgnoringCase(component, watermarksComponent)) return std::nullopt;
    // A number past the files there are reads empty, so that a load can still set it.
    const auto extra = [&](std::optional<int> number) -> const engine::ExtraWatermark* {
        const auto index = static_cast<std::size_t>(*number - 2);
        return index < values_.moreWatermarks.size() ? &values_.moreWatermarks[index] : nullptr;
    };
    if (const std::optional<int> number = fileNumber(property, fileStem)) {
        const engine::ExtraWatermark* watermark = extra(number);
        return watermark ? watermark->file : std::string();
    }
    if (const std::optional<int> number = fileNumber(property, gainStem)) {
        const engine::ExtraWatermark* watermark = extra(number);
        return watermark ? decimalText(watermark->gainDb) : std::string();
    }
    return std::nullopt;
}

bool PlacementSettings::writeProperty(std::string_view component, std::string_view property, std::string_view value) {
    if (const Field* field = fieldOf(component, property)) return field->write(loading_, value);
    if (!equalIgnoringCase(component, watermarksComponent)) return false;
    if (const std::optional<int> number = fileNumber(property, fileStem)) {
        loadingFiles_[static_cast<std::size_t>(*number - 2)].file = value;
        return true;
    }
    if (const std::optional<int> number = fileNumber(property, gainStem)) {
        const std::optional<double> gain = settings::parseDecimal(value);
        const bool taken = gain && engine::validWatermarkGain(*gain);
        if (taken) loadingFiles_[static_cast<std::size_t>(*number - 2)].gainDb = *gain;
        return taken;
    }
    return false;
}

std::vector<std::string> PlacementSettings::savedKeys() const {
    std::vector<std::string> keys;
    for (const Field& field : fields())
        keys.emplace_back(field.key);
    const std::size_t files = std::min<std::size_t>(values_.moreWatermarks.size(), engine::maxWatermarkFiles - 1);
    for (std::size_t i = 0; i < files; ++i) {
        keys.push_back(settings::numberedKey(settings::watermarkFileKeyStem, static_cast<int>(i) + 2));
        keys.push_back(settings::numberedKey(settings::watermarkGainKeyStem, static_cast<int>(i) + 2));
    }
    return keys;
}

void PlacementSettings::startLoad() {
    loading_ = engine::RenderSettings {};
    loadingFiles_ = {};
}

void PlacementSettings::finishLoad() {
    for (const LoadedFile& loaded : loadingFiles_)
        if (!loaded.file.empty()) loading_.moreWatermarks.push_back({loaded.file, loaded.gainDb});
    engine::RenderSettings before = values_;
    copyPlacement(loading_, values_);
    if (!(before == values_) && loaded_) loaded_();
}

}  // namespace shell
