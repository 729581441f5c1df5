// SPDX-License-Identifier: GPL-3.0-or-later
// The stored settings as a property target over the render settings value.
#include "engine/stored_settings_reader.h"

#include "settings/ini_file.h"
#include "settings/stored_settings.h"

#include <algorithm>
#include <array>
#include <limits>
#include <span>
#include <variant>

namespace engine {

using namespace ::settings;

namespace {

std::string lowerCase(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return lower;
}

struct Text {
    std::string* value;
};
struct Number {
    int* value;
    int min, max;
};
struct Index {
    int* value;
    int count;
};
// A list's item, stored by its index.
struct Item {
    std::string* value;
    std::span<const std::string_view> items;
};
struct Format {
    OutputFormat* value;
};
struct Flag {
    bool* value;
};
struct Decimal {
    std::optional<double>* value;
    bool (*accepts)(double);
};
// A decimal that always has a value.
struct Real {
    double* value;
    bool (*accepts)(double);
};
struct Rotation {
    TagRotation* value;
};
using Field = std::variant<Text, Number, Index, Item, Format, Flag, Decimal, Real, Rotation>;

// Where each stored setting goes, with the range its control keeps.
Field fieldOf(StoredSetting setting, RenderSettings& v) {
    constexpr int any = std::numeric_limits<int>::max();
    switch (setting) {
    case StoredSetting::watermarkFile:
        return Text {&v.watermarkFile};
    case StoredSetting::outputDirectory:
        return Text {&v.outputDirectory};
    case StoredSetting::suffix:
        return Text {&v.suffix};
    case StoredSetting::insertAt:
        return Number {&v.insertAt, minInsertAt, any};  // negatives are raised to 0
    case StoredSetting::repeatInterval:
        return Number {&v.repeatInterval, repeatIntervalRange.min, repeatIntervalRange.max};
    case StoredSetting::mergeGap:
        return Number {&v.mergeGap, mergeGapRange.min, mergeGapRange.max};
    case StoredSetting::volume:
        return Number {&v.volume, volumeRange.min, volumeRange.max};
    case StoredSetting::pan:
        return Number {&v.pan, panRange.min, panRange.max};
    case StoredSetting::sameDirectory:
        return Flag {&v.sameDirectory};
    case StoredSetting::randomPan:
        return Flag {&v.randomPan};
    case StoredSetting::insertWatermark:
        return Flag {&v.insertWatermark};
    case StoredSetting::repeat:
        return Flag {&v.repeat};
    case StoredSetting::channelsIndex:
        return Index {&v.channelsIndex, static_cast<int>(channelItems.size())};
    case StoredSetting::sampleRateIndex:
        return Item {&v.sampleRateText, sampleRateItems};
    case StoredSetting::oggQualityIndex:
        return Item {&v.oggQualityText, oggQualityItems};
    case StoredSetting::mp3BitrateIndex:
        return Item {&v.mp3BitrateText, mp3BitrateItems};
    case StoredSetting::outputFormatIndex:
        return Format {&v.outputFormat};
    }
    return Flag {&v.merge};  // not reached: every setting has its case
}

class ValuesTarget final : public PropertyTarget {
public:
    ValuesTarget(RenderSettings& v, std::set<std::string>& setKeys) : setKeys_(setKeys) {
        for (int i = 0; i < static_cast<int>(extraWatermarks_.size()); ++i) {
            add(numberedKey(watermarkFileKeyStem, i + 2), Text {&extraWatermarks_[i].file});
            add(numberedKey(watermarkGainKeyStem, i + 2), Real {&extraWatermarks_[i].gainDb, validWatermarkGain});
        }
        for (const StoredEntry& entry : storedEntries)
            add(entry.key, fieldOf(entry.setting, v));
        // Controls the window does not store, but sets from a file that names them.
        add("CheckBox3.Checked", Flag {&v.keepLength});
        add("CheckBox5.Checked", Flag {&v.folderPerFile});
        add("CheckBox1.Checked", Flag {&v.merge});
        add(tagsKey, Flag {&v.copyTags});
        add(limitKey, Decimal {&v.limitCeiling, validCeiling});
        add(tagLevelKey, Decimal {&v.tagLevel, validTagLevel});
        add(onBeatKey, Flag {&v.onBeat});
        add(everyBarsKey, Number {&v.everyBars, barsRange.min, barsRange.max});
        add(fromBarKey, Number {&v.fromBar, fromBarRange.min, fromBarRange.max});
        add(bpmKey, Decimal {&v.bpm, validBpm});
        add(intervalMaxKey, Number {&v.repeatIntervalMax, 0, repeatIntervalRange.max});
        add(jitterKey, Number {&v.jitter, jitterRange.min, jitterRange.max});
        add(endTagKey, Flag {&v.endTag});
        add(watermarkGainKey, Real {&v.watermarkGainDb, validWatermarkGain});
        add(rotationKey, Rotation {&v.rotation});
        add(fadeKey, Number {&v.fadeMs, fadeRange.min, fadeRange.max});
        add(duckKey, Decimal {&v.duckDb, validDuck});
        add(duckAttackKey, Number {&v.duckAttackMs, duckRampRange.min, duckRampRange.max});
        add(duckReleaseKey, Number {&v.duckReleaseMs, duckRampRange.min, duckRampRange.max});
        add(perCopyLevelKey, Flag {&v.tagLevelPerCopy});
        add(perCopyRangeKey, Real {&v.perCopyRangeDb, validPerCopyRange});
    }

    bool hasComponent(std::string_view component) const override {
        const std::string prefix = lowerCase(component) + ".";
        return std::any_of(fields_.begin(), fields_.end(),
                           [&](const auto& field) { return field.first.starts_with(prefix); });
    }

    std::optional<std::string> readProperty(std::string_view component, std::string_view property) const override {
        const Field* field = find(component, property);
        if (!field) return std::nullopt;
        return std::visit(
            [](const auto& f) -> std::string {
                using Kind = std::decay_t<decltype(f)>;
                if constexpr (std::is_same_v<Kind, Text>)
                    return *f.value;
                else if constexpr (std::is_same_v<Kind, Flag>)
                    return booleanText(*f.value);
                else if constexpr (std::is_same_v<Kind, Decimal>)
                    return f.value->has_value() ? std::to_string(**f.value) : std::string();
                else if constexpr (std::is_same_v<Kind, Item>)
                    return std::to_string(std::find(f.items.begin(), f.items.end(), *f.value) - f.items.begin());
                else if constexpr (std::is_same_v<Kind, Format> || std::is_same_v<Kind, Rotation>)
                    return std::to_string(static_cast<int>(*f.value));
                else  // numbers, whole or not
                    return std::to_string(*f.value);
            },
            *field);
    }

    bool writeProperty(std::string_view component, std::string_view property, std::string_view value) override {
        const Field* field = find(component, property);
        if (!field) return false;
        const bool taken = std::visit(
            [&](const auto& f) -> bool {
                using Kind = std::decay_t<decltype(f)>;
                if constexpr (std::is_same_v<Kind, Text>) {
                    *f.value = value;
                    return true;
                } else if constexpr (std::is_same_v<Kind, Flag>) {
                    const std::optional<bool> flag = parseBoolean(value);
                    if (flag) *f.value = *flag;
                    return flag.has_value();
                } else if constexpr (std::is_same_v<Kind, Decimal>) {
                    const std::optional<double> number = parseDecimal(value);
                    const bool inRange = number && f.accepts(*number);
                    if (inRange) *f.value = *number;
                    return inRange;
                } else if constexpr (std::is_same_v<Kind, Real>) {
                    const std::optional<double> number = parseDecimal(value);
                    const bool inRange = number && f.accepts(*number);
                    if (inRange) *f.value = *number;
                    return inRange;
                } else if constexpr (std::is_same_v<Kind, Rotation>) {
                    const std::optional<int> index = parseInteger(value);
                    const bool inList = index && (*index == 0 || *index == 1);
                    if (inList) *f.value = static_cast<TagRotation>(*index);
                    return inList;
                } else if constexpr (std::is_same_v<Kind, Number>) {
                    const std::optional<int> number = parseInteger(value);
                    if (number) *f.value = std::clamp(*number, f.min, f.max);
                    return number.has_value();
                } else if constexpr (std::is_same_v<Kind, Item>) {
                    const std::optional<int> index = parseInteger(value);
                    const bool inList = index && *index >= 0 && *index < static_cast<int>(f.items.size());
                    if (inList) *f.value = f.items[static_cast<std::size_t>(*index)];
                    return inList;
                } else if constexpr (std::is_same_v<Kind, Format>) {
                    const std::optional<int> index = parseInteger(value);
                    const bool inList = index && *index >= 0 && *index < outputFormatCount;
                    if (inList) *f.value = static_cast<OutputFormat>(*index);
                    return inList;
                } else {
                    const std::optional<int> index = parseInteger(value);
                    const bool inList = index && *index >= 0 && *index < f.count;
                    if (inList) *f.value = *index;
                    return inList;
                }
            },
            *field);
        if (taken) setKeys_.insert(lowerCase(component) + "." + lowerCase(property));
        return taken;
    }

    // The further watermark files the file named, in the order of their numbers; none
    // when it named none.
    std::optional<std::vector<ExtraWatermark>> extraWatermarks() const {
        std::optional<std::vector<ExtraWatermark>> files;
        for (int i = 0; i < static_cast<int>(extraWatermarks_.size()); ++i) {
            if (!setKeys_.contains(lowerCase(numberedKey(watermarkFileKeyStem, i + 2)))) continue;
            if (!files) files.emplace();
            if (!extraWatermarks_[i].file.empty()) files->push_back(extraWatermarks_[i]);
        }
        return files;
    }

private:
    void add(std::string_view key, Field field) { fields_.emplace_back(lowerCase(key), field); }

    const Field* find(std::string_view component, std::string_view property) const {
        const std::string key = lowerCase(component) + "." + lowerCase(property);
        for (const auto& [name, field] : fields_) {
            if (name == key) return &field;
        }
        return nullptr;
    }

    std::set<std::string>& setKeys_;
    std::vector<std::pair<std::string, Field>> fields_;
    std::array<ExtraWatermark, maxWatermarkFiles - 1> extraWatermarks_ {};
};

}  // namespace

bool StoredSettingsRead::wasSet(std::string_view key) const { return setKeys.contains(lowerCase(key)); }

StoredSettingsRead readStoredSettings(const std::filesystem::path& path, RenderSettings start) {
    StoredSettingsRead read;
    read.settings = std::move(start);
    ValuesTarget target(read.settings, read.setKeys);
    read.report = loadProperties(path, settingsSection, target);
    if (auto files = target.extraWatermarks()) read.settings.moreWatermarks = std::move(*files);
    return read;
}

}  // namespace engine
