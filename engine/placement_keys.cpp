// SPDX-License-Identifier: GPL-3.0-or-later
// The placement settings' keys: each one's field, how it reads and how a load takes it.
#include "engine/placement_keys.h"

#include "settings/ini_file.h"
#include "settings/property_store.h"
#include "settings/stored_settings.h"

#include <algorithm>
#include <charconv>

namespace engine {

namespace {

using S = RenderSettings;
using settings::equalIgnoringCase;

// The shortest text that reads back as `value`, with "." whatever the locale.
std::string decimalText(double value) {
    // The longest shortest form of a double has 24 characters, so 32 hold any value. to_chars
    // writes no terminator, hence the end pointer.
    std::array<char, 32> text {};
    const auto end = std::to_chars(text.data(), text.data() + text.size(), value).ptr;
    return {text.data(), end};
}

// Text that is no number and a number out of bounds give the same empty result, so callers leave
// their field untouched in both cases.
std::optional<double> decimalWithin(std::string_view value, bool (*accepts)(double)) {
    const std::optional<double> number = settings::parseDecimal(value);
    return number && accepts(*number) ? number : std::nullopt;
}

// One key with how its value is read from and written into the settings.
struct Field {
    // `read` and `write` are plain function pointers, so the lambdas below can capture nothing;
    // the member and its limits reach them as template arguments. `write` returns false when it
    // refuses a value, and the field then keeps what it had.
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

// A whole number, held to the field's range as its control holds it.
template <int S::*field, int min, int max> Field number(std::string_view key) {
    return {key, [](const S& s) { return std::to_string(s.*field); },
            [](S& s, std::string_view value) {
                const std::optional<int> number = settings::parseInteger(value);
                // Out of range is clamped and still counts as taken: with limits 1 to 10, 99
                // stores 10 and returns true. Only text that is no whole number is refused.
                if (number) s.*field = std::clamp(*number, min, max);
                return number.has_value();
            }};
}

// Unlike a whole number, a decimal that `accepts` turns down is refused, not moved to the nearest
// limit.
template <double S::*field, bool (*accepts)(double)> Field decimal(std::string_view key) {
    return {key, [](const S& s) { return decimalText(s.*field); },
            [](S& s, std::string_view value) {
                const std::optional<double> number = decimalWithin(value, accepts);
                if (number) s.*field = *number;
                return number.has_value();
            }};
}

// A number that may be off: the empty text when it is.
template <std::optional<double> S::*field, bool (*accepts)(double)> Field optionalDecimal(std::string_view key) {
    // A refused text leaves the field as it was, whether it was on or off.
    return {key, [](const S& s) { return (s.*field) ? decimalText(*(s.*field)) : std::string(); },
            [](S& s, std::string_view value) {
                const std::optional<double> number = decimalWithin(value, accepts);
                if (number) s.*field = *number;
                return number.has_value();
            }};
}

Field rotation(std::string_view key) {
    return {key, [](const S& s) { return std::to_string(static_cast<int>(s.rotation)); },
            [](S& s, std::string_view value) {
                const std::optional<int> index = settings::parseInteger(value);
                // Checked before the cast, which would take any integer. An index of 2 is refused
                // rather than clamped; a further rotation has to be let in here.
                const bool taken = index && (*index == 0 || *index == 1);
                if (taken) s.rotation = static_cast<TagRotation>(*index);
                return taken;
            }};
}

// Built on the first call and kept for the whole run, so fieldOf can hand out pointers into it.
// The array's size must match its entries: a spare slot would hold null functions that a lookup
// could call. The order here is also the order of placementKeys.
const std::array<Field, 15>& fields() {
    using namespace settings;
    static const std::array<Field, 15> all {
        flag<&S::onBeat>(onBeatKey),
        number<&S::everyBars, barsRange.min, barsRange.max>(everyBarsKey),
        number<&S::fromBar, fromBarRange.min, fromBarRange.max>(fromBarKey),
        optionalDecimal<&S::bpm, validBpm>(bpmKey),
        number<&S::repeatIntervalMax, 0, repeatIntervalRange.max>(intervalMaxKey),
        number<&S::jitter, jitterRange.min, jitterRange.max>(jitterKey),
        flag<&S::endTag>(endTagKey),
        decimal<&S::watermarkGainDb, validWatermarkGain>(watermarkGainKey),
        rotation(rotationKey),
        number<&S::fadeMs, fadeRange.min, fadeRange.max>(fadeKey),
        optionalDecimal<&S::duckDb, validDuck>(duckKey),
        number<&S::duckAttackMs, duckRampRange.min, duckRampRange.max>(duckAttackKey),
        number<&S::duckReleaseMs, duckRampRange.min, duckRampRange.max>(duckReleaseKey),
        flag<&S::tagLevelPerCopy>(perCopyLevelKey),
        decimal<&S::perCopyRangeDb, validPerCopyRange>(perCopyRangeKey),
    };
    return all;
}

// Both halves of the name must match, case ignored. Null means the key is not in the table; the
// callers then try the numbered keys of the further files.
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

// The index (0 for number 2) of a further file's "File<n>" or "Gain<n>" property of the
// watermarks' component; nothing for any other key.
std::optional<std::size_t> fileIndex(std::string_view component, std::string_view property,
                                     const settings::PropertyName& stem) {
    if (!equalIgnoringCase(component, stem.component)) return std::nullopt;
    // A property no longer than the stem is refused here, which also guarantees that `digits`
    // below has a first character to look at.
    if (property.size() <= stem.property.size()
        || !equalIgnoringCase(property.substr(0, stem.property.size()), stem.property))
        return std::nullopt;
    const std::string_view digits = property.substr(stem.property.size());
    // Only the spelling a save writes: no sign, no leading zero.
    if (digits.front() < '1' || digits.front() > '9') return std::nullopt;
    // "File3" gives index 1. "File1" is refused, as further files count from 2, so the result lies
    // between 0 and maxWatermarkFiles - 2.
    const std::optional<int> number = settings::parseInteger(digits);
    if (!number || *number < 2 || *number > maxWatermarkFiles) return std::nullopt;
    return static_cast<std::size_t>(*number - 2);
}

}  // namespace

// Written out by hand, apart from the table in fields(): a setting added only there would be read
// and written by key but lost in this copy. The further watermarks, which have no table entry, are
// replaced as a whole list.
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

// Only the table is asked. The numbered keys count because of a table key with the same component,
// not by their own stems.
bool isPlacementComponent(std::string_view component) {
    return std::any_of(fields().begin(), fields().end(), [&](const Field& field) {
        return equalIgnoringCase(component, settings::splitEntry(field.key).component);
    });
}

// Nothing means the key is not a placement key; an empty text means it is one but has no value
// now. With one further file set, the key for file 2 gives its path and, where the limit allows a
// third, that for file 3 gives empty text.
std::optional<std::string> readPlacementKey(const RenderSettings& values, std::string_view component,
                                            std::string_view property) {
    if (const Field* field = fieldOf(component, property)) return field->read(values);
    const auto extra = [&](std::size_t index) -> const ExtraWatermark* {
        return index < values.moreWatermarks.size() ? &values.moreWatermarks[index] : nullptr;
    };
    if (const auto index = fileIndex(component, property, fileStemName)) {
        const ExtraWatermark* watermark = extra(*index);
        return watermark ? watermark->file : std::string();
    }
    if (const auto index = fileIndex(component, property, gainStemName)) {
        const ExtraWatermark* watermark = extra(*index);
        return watermark ? decimalText(watermark->gainDb) : std::string();
    }
    return std::nullopt;
}

std::vector<std::string> placementKeys(const RenderSettings& values) {
    std::vector<std::string> keys;
    for (const Field& field : fields())
        keys.emplace_back(field.key);
    // The main watermark is number 1, so at most maxWatermarkFiles - 1 further ones get keys. Any
    // beyond that would have numbers fileIndex refuses.
    const std::size_t files = std::min<std::size_t>(values.moreWatermarks.size(), maxWatermarkFiles - 1);
    for (std::size_t i = 0; i < files; ++i) {
        // Adding 2 undoes the subtraction in fileIndex: the entry at index 0 is written as number
        // 2.
        keys.push_back(settings::numberedKey(settings::watermarkFileKeyStem, static_cast<int>(i) + 2));
        keys.push_back(settings::numberedKey(settings::watermarkGainKeyStem, static_cast<int>(i) + 2));
    }
    return keys;
}

// Table keys go straight into the settings, while the numbered ones are gathered in `files_` until
// finish(), so a file and its gain may come in either order and with gaps between numbers. False
// means an unknown key or a refused value.
bool PlacementLoad::write(std::string_view component, std::string_view property, std::string_view value) {
    if (const Field* field = fieldOf(component, property)) return field->write(values_, value);
    if (const auto index = fileIndex(component, property, fileStemName)) {
        files_[*index].file = value;
        // Set for an empty value as well, so that a load naming only empty files still makes
        // finish() clear the old list.
        named_[*index] = true;
        return true;
    }
    if (const auto index = fileIndex(component, property, gainStemName)) {
        const std::optional<double> gain = decimalWithin(value, validWatermarkGain);
        // A gain does not mark its number as named: without a file of the same number it never
        // reaches the settings.
        if (gain) files_[*index].gainDb = *gain;
        return gain.has_value();
    }
    return false;
}

// Has to run after the last write, since until then the settings still hold their old further
// watermarks.
void PlacementLoad::finish() {
    // A load that names no further file leaves the existing list alone, even if it gave gains.
    if (std::none_of(named_.begin(), named_.end(), [](bool named) { return named; })) return;
    values_.moreWatermarks.clear();
    // Gaps close up: with files 2 and 4 named, they land at indices 0 and 1, and placementKeys
    // then numbers them 2 and 3. Each keeps the gain given under its old number.
    for (std::size_t i = 0; i < files_.size(); ++i)
        if (named_[i] && !files_[i].file.empty()) values_.moreWatermarks.push_back(files_[i]);
}

}  // namespace engine
