// SPDX-License-Identifier: GPL-3.0-or-later
// Our temporaries' names: ".sonoglyph-tmp-<hex>-<maker>" folders holding "<n>.<ext>" files.
#include "files/temporary_names.h"

#include <algorithm>
#include <cstdio>
#include <random>

namespace files {

namespace {

// Builds names for temporary folders and the files inside them, and recognises such names again by
// strict patterns, without touching the file system. A folder name has a fixed start, a random
// part of fixed length and then its maker's text. The parser therefore cuts by position, and
// dashes inside the maker's text do no harm.
constexpr std::string_view folderStart = ".sonoglyph-tmp-";
constexpr std::size_t folderHexDigits = 32;

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isLowerHex(char c) { return isDigit(c) || (c >= 'a' && c <= 'f'); }
bool isAlphanumeric(char c) { return isDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

}  // namespace

std::string privateFolderName(std::string_view maker) {
    std::random_device random;
    std::string name(folderStart);
    // Four rounds of eight zero-padded digits give exactly 32; without the padding a small number
    // would shorten the name and privateFolderMaker() would refuse it.
    for (std::size_t i = 0; i < folderHexDigits / 8; ++i) {
        char hex[9];
        std::snprintf(hex, sizeof hex, "%08x", static_cast<unsigned>(random()));
        name += hex;
    }
    return name + "-" + std::string(maker);
}

std::optional<std::string_view> privateFolderMaker(std::string_view name) {
    if (!name.starts_with(folderStart)) return std::nullopt;
    name.remove_prefix(folderStart.size());
    // substr() stops at the end of a short name, so the size test below must pass before 32
    // characters are removed.
    const std::string_view random = name.substr(0, folderHexDigits);
    if (random.size() != folderHexDigits || !std::all_of(random.begin(), random.end(), isLowerHex)) return std::nullopt;
    name.remove_prefix(folderHexDigits);
    if (!name.starts_with('-') || name.size() < 2) return std::nullopt;
    // A view into the caller's text, valid only as long as that text.
    return name.substr(1);
}

std::string privateEntryName(unsigned long long n, std::string_view extension) {
    return std::to_string(n) + std::string(extension);
}

bool isPrivateEntryName(std::string_view name) {
    const std::size_t dot = name.find('.');
    const std::string_view number = name.substr(0, dot);
    // Twenty digits hold the largest 64-bit number, 18446744073709551615.
    if (number.empty() || number.size() > 20 || !std::all_of(number.begin(), number.end(), isDigit)) return false;
    if (dot == std::string_view::npos) return true;
    const std::string_view extension = name.substr(dot + 1);
    // A second dot is refused here: "7.wav" passes, "7.tar.gz" and "7." do not.
    return !extension.empty() && extension.size() <= 16
        && std::all_of(extension.begin(), extension.end(), isAlphanumeric);
}

}  // namespace files
