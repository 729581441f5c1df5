// SPDX-License-Identifier: GPL-3.0-or-later
// Saving and loading named properties of a window's controls as one INI section named
// after the window ("[Form1]" with "ComboBox4.Text=..."). The window answers through
// PropertyTarget; the command line answers for the same keys from its options.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace settings {

// The controls whose properties are stored, found by component name and property name,
// both without regard to letter case. An empty component name means the owner itself.
class PropertyTarget {
public:
    virtual ~PropertyTarget() = default;
    // True when the owner has a control of that name (or the name is empty).
    virtual bool hasComponent(std::string_view component) const = 0;
    // The property's value as text, or nullopt when the control has no such property.
    virtual std::optional<std::string> readProperty(std::string_view component, std::string_view property) const = 0;
    // Sets the property from `value`; false when there is no such property or the text
    // does not convert to a value the control can take.
    virtual bool writeProperty(std::string_view component, std::string_view property, std::string_view value) = 0;
};

// An entry "ComboBox4.Text" split at its first dot. Without a dot, or with nothing before
// it, the entry names a property of the owner.
struct PropertyName {
    std::string component;
    std::string property;
    std::string key() const { return component.empty() ? property : component + "." + property; }
};
PropertyName splitEntry(std::string_view entry);

// Value texts of the three kinds of stored property.
std::string booleanText(bool value);                        // "True" or "False"
std::optional<bool> parseBoolean(std::string_view text);    // those two words, any letter case
std::optional<int> parseInteger(std::string_view text);     // optional "-", decimal digits, within int
std::optional<double> parseDecimal(std::string_view text);  // optional sign, digits with at most one "."

// Writes every entry of `entries` that the target can read into section `section` of
// the INI file at `path`, in list order; other sections of the file stay before it. The
// file is written once, only when at least one entry was read, and replaced in one step.
// False when nothing was written (no entries, none readable, or the file cannot be
// written); the old file is then unchanged.
bool saveProperties(const std::filesystem::path& path, std::string_view section,
                    const std::vector<std::string>& entries, const PropertyTarget& target);

// What a load did not apply, for a report ("Spinedit9.value: no such control").
struct SkippedKey {
    std::string key;
    std::string reason;
};

struct LoadReport {
    bool fileFound = false;  // false: the file could not be opened and nothing was set
    bool truncated = false;  // the file was longer than can be read; its rest was ignored
    std::vector<SkippedKey> skipped;
};

// Sets every key of section `section` of the INI file at `path` into the target, in
// file order. Keys with an empty value are left alone; keys for unknown controls,
// unknown properties or values the control cannot take are skipped and reported.
LoadReport loadProperties(const std::filesystem::path& path, std::string_view section, PropertyTarget& target);

}  // namespace settings
