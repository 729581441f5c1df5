// SPDX-License-Identifier: GPL-3.0-or-later
// INI documents as the settings file and the presets hold them: sections of key=value
// lines, names compared without regard to letter case. Read leniently (whatever a
// person or another program wrote), written in one fixed layout.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace settings {

struct IniEntry {
    std::string key;
    std::string value;
};

struct IniSection {
    std::string name;
    std::vector<IniEntry> entries;  // in file order; a key may repeat in a hand-made file
};

class IniDocument {
public:
    // The sections of `lines`. Blanks and control characters around names, keys and
    // values are dropped; lines starting with ";" and lines without "=" are not entries;
    // lines before the first section are ignored; a section named again continues the
    // first one of that name. Never fails: what cannot be understood is left out.
    static IniDocument parse(const std::vector<std::string>& lines);

    // The layout as written: per section "[name]", one "key=value" line per entry, one
    // empty line.
    std::vector<std::string> lines() const;

    const std::vector<IniSection>& sections() const { return sections_; }
    // The section of that name (letter case ignored), or null.
    const IniSection* section(std::string_view name) const;
    // The value of the first entry named `key` in section `name`, or nullopt.
    std::optional<std::string> value(std::string_view name, std::string_view key) const;

    // Removes section `name` with all its entries; nothing when there is none.
    void removeSection(std::string_view name);
    // Sets `key` in section `name`: the section is appended when missing, a key already
    // there (letter case ignored) keeps its place and spelling, a new one goes last.
    void setValue(std::string_view name, std::string_view key, std::string_view value);

private:
    IniSection* findSection(std::string_view name);

    std::vector<IniSection> sections_;
};

// True when `a` and `b` are equal ignoring the letter case of A to Z.
bool equalIgnoringCase(std::string_view a, std::string_view b);
// `text` without blanks and control characters at either end.
std::string_view trimmed(std::string_view text);

struct IniFileRead {
    IniDocument document;
    bool truncated = false;  // only the first maxTextFileBytes of the file were read
};

// The document in the file at `path`; nullopt when the file cannot be opened.
std::optional<IniFileRead> readIniFile(const std::filesystem::path& path);

// Replaces the file at `path` with `document` (UTF-16 LE, byte-order mark, CRLF) in one
// step; false when it could not be written, and then the old file is left whole.
bool writeIniFile(const std::filesystem::path& path, const IniDocument& document);

}  // namespace settings
