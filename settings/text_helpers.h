// SPDX-License-Identifier: GPL-3.0-or-later
// The text helpers the naming and settings code is written with.
#pragma once

#include <string>
#include <string_view>

namespace settings {

// The text of `text` before the first `separator` found from the 1-based position
// `start` (counted from the start of `text`), or all of `text` when there is none.
std::string beforeFirst(std::string_view text, std::string_view separator, std::size_t start = 1);
// The text of `text` before the last `separator`, or all of `text` when there is none.
std::string beforeLast(std::string_view text, std::string_view separator);
// The text of `text` after the last `separator`, or the empty text when there is none.
std::string afterLast(std::string_view text, std::string_view separator);
// Appends the UTF-8 bytes of the code point `point` (at most U+10FFFF) to `to`.
void appendUtf8(std::string& to, char32_t point);

}  // namespace settings
