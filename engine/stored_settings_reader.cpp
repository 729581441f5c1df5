// SPDX-License-Identifier: GPL-3.0-or-later
// The stored settings as a property target over the render settings value.
#include "engine/stored_settings_reader.h"

#include "engine/placement_keys.h"
#include "settings/ini_file.h"
#include "settings/stored_settings.h"

#include <algorithm>
#include <limits>
#include <span>
#include <variant>

namespace engine {

using namespace ::settings;

namespace {

// Loads a stored settings file into a RenderSettings value by acting as the target that the
// property loader writes to. A table pairs lower-case "component.property" keys with typed
// pointers into that value; the pointer's type decides how a text is parsed and whether an
// out-of-range one is clamped or refused. Keys missing from the table go to the placement
// settings' own handler, which is finished after the load. Accepted keys are collected in a set,
// so a caller can tell a value the file gave from one that was there before.
std::string lowerCase(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return lower;
}

// The field types only point into the settings value and own nothing, so that value must outlive
// them and stay at its address.
struct Text {
    std::string* value;
};
// Both ends are included, and a number outside them is pulled to the nearer end, not refused.
struct Number {
    int* value;
    int min, max;
};
// Valid from 0 to count - 1; anything else is refused, since clamping would pick an item nobody
// chose.
struct Index {
    int* value;
    int count;
};
// A list's item, stored by its index.
struct Item {
    // The setting holds the item's text while the file holds its position: index 1 in
    // sampleRateItems stands for "44100 hz".
    std::string* value;
    std::span<const std::string_view> items;
};
struct Format {
    OutputFormat* value;
};
struct Flag {
    bool* value;
};
// An empty optional means the setting is off; accepts decides which numbers may fill it.
struct Decimal {
    std::optional<double>* value;
    bool (*accepts)(double);
};
using Field = std::variant<Text, Number, Index, Item, Format, Flag, Decimal>;

// Where each stored setting goes, with the range its control keeps.
Field fieldOf(StoredSetting setting, RenderSettings& v) {
    // Stands for "no upper limit" where a setting is bounded only from below.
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
    // The stored entries and the extra keys below share one table, and find returns the first
    // match, so an earlier entry wins if a key is added twice.
    ValuesTarget(RenderSettings& v, std::set<std::string>& setKeys) : values_(v), setKeys_(setKeys), placement_(v) {
        for (const StoredEntry& entry : storedEntries)
            add(entry.key, fieldOf(entry.setting, v));
        // Controls the window does not store, but sets from a file that names them.
        add("CheckBox3.Checked", Flag {&v.keepLength});
        add("CheckBox5.Checked", Flag {&v.folderPerFile});
        add("CheckBox1.Checked", Flag {&v.merge});
        add(tagsKey, Flag {&v.copyTags});
        add(limitKey, Decimal {&v.limitCeiling, validCeiling});
        add(tagLevelKey, Decimal {&v.tagLevel, validTagLevel});
    }

    // The dot closes the component's name, so "checkbox1." does not match a key that begins with
    // "checkbox10.".
    bool hasComponent(std::string_view component) const override {
        const std::string prefix = lowerCase(component) + ".";
        return isPlacementComponent(component) || std::any_of(fields_.begin(), fields_.end(), [&](const auto& field) {
                   return field.first.starts_with(prefix);
               });
    }

    // Gives the value in the form writeProperty parses: an Item goes out as its position, so
    // "44100 hz" reads as "1", and a text not in the list reads as the list's size. A Decimal has
    // six decimals, as in "-1.000000", or is an empty string when unset.
    std::optional<std::string> readProperty(std::string_view component, std::string_view property) const override {
        const Field* field = find(component, property);
        if (!field) return readPlacementKey(values_, component, property);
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
                else if constexpr (std::is_same_v<Kind, Format>)
                    return std::to_string(static_cast<int>(*f.value));
                else
                    return std::to_string(*f.value);
            },
            *field);
    }

    // Returns whether the value was taken. A refused value leaves a table setting as it was and
    // its key unrecorded.
    bool writeProperty(std::string_view component, std::string_view property, std::string_view value) override {
        const Field* field = find(component, property);
        // The placement settings' keys have a table of their own, the window's too.
        const bool taken = !field
            ? placement_.write(component, property, value)
            : std::visit(
                [&](const auto& f) -> bool {
                    using Kind = std::decay_t<decltype(f)>;
                    // Any text is taken as it stands, the empty one included.
                    if constexpr (std::is_same_v<Kind, Text>) {
                        *f.value = value;
                        return true;
                    } else if constexpr (std::is_same_v<Kind, Flag>) {
                        const std::optional<bool> flag = parseBoolean(value);
                        if (flag) *f.value = *flag;
                        return flag.has_value();
                    } else if constexpr (std::is_same_v<Kind, Decimal>) {
                        const std::optional<double> number = parseDecimal(value);
                        // NaN fails the accepting comparisons, and so does a ceiling of 0, which
                        // must lie below 0.
                        const bool inRange = number && f.accepts(*number);
                        if (inRange) *f.value = *number;
                        return inRange;
                    } else if constexpr (std::is_same_v<Kind, Number>) {
                        const std::optional<int> number = parseInteger(value);
                        // An out-of-range number still counts as taken: a volume of 700 is stored
                        // as 500, a repeat interval of 0 as 1.
                        if (number) *f.value = std::clamp(*number, f.min, f.max);
                        return number.has_value();
                    } else if constexpr (std::is_same_v<Kind, Item>) {
                        const std::optional<int> index = parseInteger(value);
                        // The sign is checked before the cast to size_t below, where a negative
                        // index would become a huge one. With seven sample rates, 6 is the last
                        // index taken.
                        const bool inList = index && *index >= 0 && *index < static_cast<int>(f.items.size());
                        if (inList) *f.value = f.items[static_cast<std::size_t>(*index)];
                        return inList;
                    } else if constexpr (std::is_same_v<Kind, Format>) {
                        const std::optional<int> index = parseInteger(value);
                        // Checked before the cast, so the setting never receives a number outside
                        // the known formats.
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
        // Recorded in lower case because wasSet folds its key the same way before looking it up.
        if (taken) setKeys_.insert(lowerCase(component) + "." + lowerCase(property));
        return taken;
    }

    // The further watermark files the file named, in place once it is read to its end.
    void finish() { placement_.finish(); }

private:
    void add(std::string_view key, Field field) { fields_.emplace_back(lowerCase(key), field); }

    // Scans the table in order. The returned pointer stays valid because fields_ does not grow
    // after the constructor.
    const Field* find(std::string_view component, std::string_view property) const {
        const std::string key = lowerCase(component) + "." + lowerCase(property);
        for (const auto& [name, field] : fields_) {
            if (name == key) return &field;
        }
        return nullptr;
    }

    // Used only to read placement keys back; table writes go through the pointers held in fields_.
    const RenderSettings& values_;
    std::set<std::string>& setKeys_;
    std::vector<std::pair<std::string, Field>> fields_;
    PlacementLoad placement_;
};

}  // namespace

// Takes the whole "component.property" key, in any letter case.
bool StoredSettingsRead::wasSet(std::string_view key) const { return setKeys.contains(lowerCase(key)); }

// Whatever the file does not name, or names with a refused value, keeps what start held.
StoredSettingsRead readStoredSettings(const std::filesystem::path& path, RenderSettings start) {
    StoredSettingsRead read;
    read.settings = std::move(start);
    // Built after start has been moved in, since its pointers refer to read.settings itself.
    ValuesTarget target(read.settings, read.setKeys);
    read.report = loadProperties(path, settingsSection, target);
    // Must follow the load and precede the return: the further watermark files enter the settings
    // only here.
    target.finish();
    return read;
}

}  // namespace engine
