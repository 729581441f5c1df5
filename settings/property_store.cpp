// SPDX-License-Identifier: GPL-3.0-or-later
// The store's save and load over an INI file.
#include "settings/property_store.h"

#include "settings/ini_file.h"

#include <charconv>

namespace settings {

// Carries property values as text between a PropertyTarget and one section of an INI file. Saving
// reads the whole document, rebuilds that section from the target and writes everything back;
// loading walks the section and offers each value to the target. Both directions split names with
// splitEntry(), so a saved key finds the same property again. The number and boolean parsers
// accept a text only as a whole.
PropertyName splitEntry(std::string_view entry) {
    const std::size_t dot = entry.find('.');
    if (dot == std::string_view::npos) return {"", std::string(entry)};
    // "A.B.C" gives component "A" and property "B.C".
    return {std::string(entry.substr(0, dot)), std::string(entry.substr(dot + 1))};
}

std::string booleanText(bool value) { return value ? "True" : "False"; }

std::optional<bool> parseBoolean(std::string_view text) {
    if (equalIgnoringCase(text, "True")) return true;
    if (equalIgnoringCase(text, "False")) return false;
    return std::nullopt;
}

std::optional<int> parseInteger(std::string_view text) {
    const std::string_view digits = text.starts_with('-') ? text.substr(1) : text;
    // Refuses an empty text, a lone "-" and a leading "+" before any conversion.
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Catches what the digit test lets through: with a 32-bit int, "2147483648" is out of range.
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::optional<double> parseDecimal(std::string_view text) {
    // Digits with at most one point, so "inf", "nan", hex and exponents are not numbers here.
    const std::string_view body = text.starts_with('-') || text.starts_with('+') ? text.substr(1) : text;
    // "1.2.3" fails because its first and last points differ; without a point both searches give
    // npos and agree. A lone "." fails for want of a digit.
    if (body.find_first_not_of("0123456789.") != std::string_view::npos
        || body.find_first_of("0123456789") == std::string_view::npos || body.find('.') != body.rfind('.'))
        return std::nullopt;
    double value = 0;
    // Converted without its sign because from_chars does not accept "+"; the minus is put back
    // below.
    const auto [end, error] = std::from_chars(body.data(), body.data() + body.size(), value);
    if (error != std::errc() || end != body.data() + body.size()) return std::nullopt;
    return text.starts_with('-') ? -value : value;
}

bool saveProperties(const std::filesystem::path& path, std::string_view section,
                    const std::vector<std::string>& entries, const PropertyTarget& target) {
    if (entries.empty()) return false;
    // A file that exists but cannot be read gives an empty document: its other sections
    // cannot be kept, but the settings still are.
    std::optional<IniFileRead> existing = readIniFile(path);
    IniDocument document = existing ? std::move(existing->document) : IniDocument {};
    // Removed first so that keys no longer listed disappear; setValue() then appends the section
    // anew at the end.
    document.removeSection(section);
    bool anyWritten = false;
    for (const std::string& raw : entries) {
        const std::string_view entry = trimmed(raw);
        if (entry.empty()) continue;
        const PropertyName name = splitEntry(entry);
        if (!target.hasComponent(name.component)) continue;
        const std::optional<std::string> value = target.readProperty(name.component, name.property);
        if (!value) continue;
        // key() drops the dot of an entry such as ".Width", which is stored as "Width".
        document.setValue(section, name.key(), *value);
        anyWritten = true;
    }
    // So far only the copy in memory has changed, so skipping the write leaves the old section on
    // disk.
    return anyWritten && writeIniFile(path, document);
}

LoadReport loadProperties(const std::filesystem::path& path, std::string_view section, PropertyTarget& target) {
    LoadReport report;
    const std::optional<IniFileRead> file = readIniFile(path);
    if (!file) return report;
    report.fileFound = true;
    report.truncated = file->truncated;
    const IniSection* found = file->document.section(section);
    if (!found) return report;
    for (const IniEntry& entry : found->entries) {
        const PropertyName name = splitEntry(entry.key);
        // A key written twice by hand counts with its first value, as a lookup finds it.
        const std::string value = *file->document.value(section, entry.key);
        if (!target.hasComponent(name.component)) {
            report.skipped.push_back({entry.key, "no such control"});
        } else if (value.empty()) {
            // Comes before the property tests, so an empty value is passed over silently even when
            // the property is unknown.
            continue;
        } else if (!target.readProperty(name.component, name.property)) {
            // Reading serves as the test for existence, which lets a failed write below be
            // reported as a refused value.
            report.skipped.push_back({entry.key, "no such property"});
        } else if (!target.writeProperty(name.component, name.property, value)) {
            report.skipped.push_back({entry.key, "value \"" + value + "\" not accepted"});
        }
    }
    return report;
}

}  // namespace settings
