// SPDX-License-Identifier: GPL-3.0-or-later
// Parsing and writing INI documents.
#include "settings/ini_file.h"

#include "settings/text_file.h"

#include <algorithm>
#include <utility>

namespace settings {

namespace {

// A line break inside a value would start a new line of the file, and with it a key
// or section of its own; it is written as a blank.
std::string singleLine(std::string_view text) {
    std::string line(text);
    // Each break character becomes one blank, so CR LF turns into two and the length stays the
    // same.
    std::replace_if(
        line.begin(), line.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
    return line;
}

}  // namespace

bool equalIgnoringCase(std::string_view a, std::string_view b) {
    // Folds by plain comparison and not by locale, so the result is the same everywhere and bytes
    // outside ASCII must match exactly.
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    // The sizes are compared first because std::equal reads as many characters of `b` as `a` has.
    return a.size() == b.size()
        && std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

std::string_view trimmed(std::string_view text) {
    // Without the cast, bytes from 0x80 up would be negative where char is signed, count as blanks
    // and be cut off the ends of non-ASCII text.
    auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' ' || c == '\x7F'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

IniDocument IniDocument::parse(const std::vector<std::string>& lines) {
    IniDocument document;
    // Points into sections_, whose elements may move when it grows. It stays valid because the one
    // place that adds a section also sets this pointer anew.
    IniSection* current = nullptr;
    for (const std::string& raw : lines) {
        const std::string_view line = trimmed(raw);
        if (line.empty() || line.front() == ';') continue;
        // Tested before the search for "=", so "[a=b]" is a section named "a=b" and not an entry.
        if (line.front() == '[' && line.back() == ']' && line.size() >= 2) {
            const std::string_view name = trimmed(line.substr(1, line.size() - 2));
            current = document.findSection(name);
            if (!current) current = &document.sections_.emplace_back(IniSection {std::string(name), {}});
            continue;
        }
        const std::size_t equals = line.find('=');
        if (!current || equals == std::string_view::npos) continue;
        // Only the first "=" divides the line: "a = b=c" gives key "a" and value "b=c". A value
        // may be empty, a key may not.
        const std::string_view key = trimmed(line.substr(0, equals));
        if (key.empty()) continue;
        // Repeated keys are all kept, in order; value() returns the first of them.
        current->entries.push_back({std::string(key), std::string(trimmed(line.substr(equals + 1)))});
    }
    return document;
}

std::vector<std::string> IniDocument::lines() const {
    std::vector<std::string> out;
    for (const IniSection& section : sections_) {
        out.push_back("[" + singleLine(section.name) + "]");
        for (const IniEntry& entry : section.entries)
            out.push_back(singleLine(entry.key) + "=" + singleLine(entry.value));
        out.emplace_back();
    }
    return out;
}

const IniSection* IniDocument::section(std::string_view name) const {
    const auto found = std::find_if(sections_.begin(), sections_.end(),
                                    [&](const IniSection& s) { return equalIgnoringCase(s.name, name); });
    // The pointer goes into sections_, so adding or removing a section can leave it dangling.
    return found == sections_.end() ? nullptr : &*found;
}

IniSection* IniDocument::findSection(std::string_view name) {
    // Casting const away is allowed because this method is not const, so the section found belongs
    // to a modifiable document.
    return const_cast<IniSection*>(std::as_const(*this).section(name));
}

std::optional<std::string> IniDocument::value(std::string_view name, std::string_view key) const {
    const IniSection* found = section(name);
    if (!found) return std::nullopt;
    for (const IniEntry& entry : found->entries) {
        if (equalIgnoringCase(entry.key, key)) return entry.value;
    }
    return std::nullopt;
}

void IniDocument::removeSection(std::string_view name) {
    std::erase_if(sections_, [&](const IniSection& s) { return equalIgnoringCase(s.name, name); });
}

void IniDocument::setValue(std::string_view name, std::string_view key, std::string_view value) {
    IniSection* target = findSection(name);
    if (!target) target = &sections_.emplace_back(IniSection {std::string(name), {}});
    for (IniEntry& entry : target->entries) {
        if (equalIgnoringCase(entry.key, key)) {
            // Only the first match changes, the one value() returns; later duplicates keep their
            // old text.
            entry.value = value;
            return;
        }
    }
    target->entries.push_back({std::string(key), std::string(value)});
}

std::optional<IniFileRead> readIniFile(const std::filesystem::path& path) {
    std::optional<TextFileLines> text = readTextFile(path);
    if (!text) return std::nullopt;
    // The truncated flag travels with the document, since parse() sees only lines and cannot tell
    // that the end is absent.
    return IniFileRead {IniDocument::parse(text->lines), text->truncated};
}

bool writeIniFile(const std::filesystem::path& path, const IniDocument& document) {
    return writeTextFile(path, document.lines());
}

}  // namespace settings
