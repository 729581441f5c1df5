// SPDX-License-Identifier: GPL-3.0-or-later
// The text helpers, comparing characters exactly.
#include "settings/text_helpers.h"

namespace settings {

// With "a.b.c", "." and start 3, the search begins at index 2, finds the dot at index 3 and
// returns "a.b".
std::string beforeFirst(std::string_view text, std::string_view separator, std::size_t start) {
    // A start of 0 counts as 1; subtracting from it would wrap round to a huge index.
    const std::size_t from = start == 0 ? 0 : start - 1;
    if (separator.empty() || from >= text.size()) return std::string(text);
    const std::size_t at = text.find(separator, from);
    return std::string(at == std::string_view::npos ? text : text.substr(0, at));
}

std::string beforeLast(std::string_view text, std::string_view separator) {
    const std::size_t at = separator.empty() ? std::string_view::npos : text.rfind(separator);
    return std::string(at == std::string_view::npos ? text : text.substr(0, at));
}

// A text that ends in the separator also gives the empty text, so the result alone does not tell
// that case from a missing separator.
std::string afterLast(std::string_view text, std::string_view separator) {
    const std::size_t at = separator.empty() ? std::string_view::npos : text.rfind(separator);
    return at == std::string_view::npos ? std::string() : std::string(text.substr(at + separator.size()));
}

// Surrogates are not checked for here; decodeLines passes code points in which they are already
// replaced.
void appendUtf8(std::string& to, char32_t point) {
    if (point < 0x80) {
        to += static_cast<char>(point);
    } else if (point < 0x800) {
        to += static_cast<char>(0xc0 | (point >> 6));
        to += static_cast<char>(0x80 | (point & 0x3f));
    } else if (point < 0x10000) {
        // For U+20AC the three bytes are E2 (0xE0 | 2), 82 (0x80 | 2) and AC (0x80 | 0x2C).
        to += static_cast<char>(0xe0 | (point >> 12));
        to += static_cast<char>(0x80 | ((point >> 6) & 0x3f));
        to += static_cast<char>(0x80 | (point & 0x3f));
    } else {
        to += static_cast<char>(0xf0 | (point >> 18));
        to += static_cast<char>(0x80 | ((point >> 12) & 0x3f));
        to += static_cast<char>(0x80 | ((point >> 6) & 0x3f));
        to += static_cast<char>(0x80 | (point & 0x3f));
    }
}

}  // namespace settings
