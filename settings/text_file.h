// SPDX-License-Identifier: GPL-3.0-or-later
// Line-based text files as the settings, presets and recent lists keep them: written as
// UTF-16 little-endian with a byte-order mark and CRLF after every line; read from
// UTF-16 (either byte order) or UTF-8, whatever a person or another tool saved.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace settings {

// Files are shared between people; nothing beyond this many bytes is read.
inline constexpr std::size_t maxTextFileBytes = 1 << 20;

// The lines of `bytes`, as UTF-8. FF FE starts UTF-16 LE, FE FF UTF-16 BE, EF BB BF
// UTF-8; without a mark the bytes are UTF-8. CR, LF and CRLF each end a line; a final
// line break adds no empty line. Malformed code units become U+FFFD and an odd last
// byte of UTF-16 is dropped, so any bytes decode. Never fails.
std::vector<std::string> decodeLines(std::string_view bytes);

// FF FE, then every line in UTF-16 LE followed by CR LF. Invalid UTF-8 in a line is
// written as U+FFFD.
std::string encodeLines(const std::vector<std::string>& lines);

struct TextFileLines {
    std::vector<std::string> lines;
    bool truncated = false;  // the file was longer than maxTextFileBytes; its rest was not read
};

// A descriptor open for reading on the regular file at `path` (the caller closes it); -1
// with `reason` ("is a folder", "not a regular file", or the system's reason) when it is
// not one. A FIFO or a device is refused without waiting on it.
int openRegularFile(const std::filesystem::path& path, std::string& reason);

// The lines of the file at `path`; nullopt when it cannot be opened or is not a regular
// file (missing, a folder, a FIFO, a device, no access).
std::optional<TextFileLines> readTextFile(const std::filesystem::path& path);

// Replaces the file at `path` with `lines` (encodeLines) in one step; false when it
// could not be written, and then the old file is left whole.
bool writeTextFile(const std::filesystem::path& path, const std::vector<std::string>& lines);

}  // namespace settings
