// The stored settings as a property target over plain values.
#include "engine/stored_values.h"

#include "settings/ini_file.h"
#include "engine/setting_lists.h"

#include <algorithm>
#include <limits>
#include <variant>

namespace engine {

using namespace ::settings;

namespace {

// Lets a settings file be loaded into plain values by standing in for the window's controls.
// loadStoredValues builds a ValuesTarget over the caller's StoredValues and hands it to
// loadProperties as a PropertyTarget. The target keeps a table from lower-case key to Field, a
// variant holding a pointer into the StoredValues and the rule for accepting a value. A write
// looks up the key, converts the text by the field's kind, stores it and records the key in
// setKeys, which wasSet consults. The StoredValues must therefore stay in place while the target
// exists.
std::string lowerCase(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        // Changes ASCII letters only, so the result does not depend on the locale and the bytes of
        // UTF-8 letters pass through as they are.
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return lower;
}

struct Text {
    std::string* value;
};
// A number out of range is pulled to the nearer bound and still counts as taken: with 0 to 500, a
// stored 900 becomes 500.
struct Number {
    int* value;
    int min, max;
};
// Unlike a Number, an index outside 0 to count - 1 is refused and the old value stays; clamping
// would pick a list item the file did not name.
struct Index {
    int* value;
    int count;
};
struct Flag {
    bool* value;
};
struct Decimal {
    // Stays empty until a number that `accepts` approves is written.
    std::optional<double>* value;
    bool (*accepts)(double);
};
using Field = std::variant<Text, Number, Index, Flag, Decimal>;

// Where each stored setting goes, with the range its control keeps.
Field fieldOf(StoredSetting setting, StoredValues& v) {
    constexpr int any = std::numeric_limits<int>::max();
    auto count = [](const auto& items) { return static_cast<int>(items.size()); };
    switch (setting) {
    case StoredSetting::watermarkFile:
        return Text {&v.watermarkFile};
    case StoredSetting::outputDirectory:
        return Text {&v.outputDirectory};
    case StoredSetting::suffix:
        return Text {&v.suffix};
    case StoredSetting::insertAt:
        return Number {&v.insertAt, 0, any};  // negatives are raised to 0
    case StoredSetting::repeatInterval:
        return Number {&v.repeatInterval, 1, 3600};
    case StoredSetting::mergeGap:
        return Number {&v.mergeGap, 0, 20};
    case StoredSetting::volume:
        return Number {&v.volume, 0, 500};
    case StoredSetting::pan:
        return Number {&v.pan, -10, 10};
    case StoredSetting::sameDirectory:
        return Flag {&v.sameDirectory};
    case StoredSetting::randomPan:
        return Flag {&v.randomPan};
    case StoredSetting::insertWatermark:
        return Flag {&v.insertWatermark};
    case StoredSetting::repeat:
        return Flag {&v.repeat};
    case StoredSetting::channelsIndex:
        return Index {&v.channelsIndex, count(channelItems)};
    case StoredSetting::sampleRateIndex:
        return Index {&v.sampleRateIndex, count(sampleRateItems)};
    case StoredSetting::oggQualityIndex:
        return Index {&v.oggQualityIndex, count(oggQualityItems)};
    case StoredSetting::mp3BitrateIndex:
        return Index {&v.mp3BitrateIndex, count(mp3BitrateItems)};
    case StoredSetting::outputFormatIndex:
        return Index {&v.outputFormatIndex, 4};
    }
    return Flag {&v.merge};  // not reached: every setting has its case
}

class ValuesTarget final : public PropertyTarget {
public:
    explicit ValuesTarget(StoredValues& v) : values_(v) {
        for (const StoredEntry& entry : storedEntries)
            add(entry.key, fieldOf(entry.setting, v));
        // Controls the window does not store, but sets from a file that names them.
        add("CheckBox3.Checked", Flag {&v.keepLength});
        add("CheckBox5.Checked", Flag {&v.folderPerFile});
        add("CheckBox1.Checked", Flag {&v.merge});
        add(tagsKey, Flag {&v.tags});
        add(limitKey, Decimal {&v.limitCeiling, validCeiling});
        add(tagLevelKey, Decimal {&v.tagLevel, validTagLevel});
    }

    bool hasComponent(std::string_view component) const override {
        // The dot keeps a component from matching a longer name that starts alike: "CheckBox1"
        // gives "checkbox1.", which "checkbox10.checked" does not start with.
        const std::string prefix = lowerCase(component) + ".";
        return std::any_of(fields_.begin(), fields_.end(),
                           [&](const auto& field) { return field.first.starts_with(prefix); });
    }

    // Gives the current value as text in the form for its kind. An unknown key gives nullopt,
    // whereas a known Decimal without a value gives empty text.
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
                else
                    return std::to_string(*f.value);
            },
            *field);
    }

    // False means the key is unknown or the text was not acceptable; in both cases the value and
    // setKeys stay as they were.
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
                } else if constexpr (std::is_same_v<Kind, Number>) {
                    const std::optional<int> number = parseInteger(value);
                    if (number) *f.value = std::clamp(*number, f.min, f.max);
                    return number.has_value();
                } else {
                    const std::optional<int> index = parseInteger(value);
                    const bool inList = index && *index >= 0 && *index < f.count;
                    if (inList) *f.value = *index;
                    return inList;
                }
            },
            *field);
        // Recorded only after a successful write, so wasSet can tell a key the file set from one
        // left at its default, even when the two values are equal.
        if (taken) values_.setKeys.insert(lowerCase(component) + "." + lowerCase(property));
        return taken;
    }

private:
    // Keys are lowered here and lookups lower theirs, which makes the match independent of ASCII
    // case.
    void add(std::string_view key, Field field) { fields_.emplace_back(lowerCase(key), field); }

    const Field* find(std::string_view component, std::string_view property) const {
        const std::string key = lowerCase(component) + "." + lowerCase(property);
        // A linear search: were a key added twice, the earlier entry would win.
        for (const auto& [name, field] : fields_) {
            if (name == key) return &field;
        }
        return nullptr;
    }

    StoredValues& values_;
    std::vector<std::pair<std::string, Field>> fields_;
};

}  // namespace

// setKeys holds lower-case keys, so the query is lowered too: "SpinEdit2.Value" finds
// "spinedit2.value".
bool StoredValues::wasSet(std::string_view key) const { return setKeys.contains(lowerCase(key)); }

// Nothing here resets `values` or its setKeys, so a second load into the same object adds to the
// first.
settings::LoadReport loadStoredValues(const std::filesystem::path& path, StoredValues& values) {
    ValuesTarget target(values);
    return loadProperties(path, settingsSection, target);
}

}  // namespace engine
