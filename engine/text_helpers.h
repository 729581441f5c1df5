// The three text helpers the naming and settings code is written with.
#pragma once

#include <string>
#include <string_view>

namespace engine {

// The text of `s` before the first `sep` found from the 1-based position `start`
// (counted from the start of `s`), or all of `s` when there is none.
std::string Before(std::string_view sep, std::string_view s, std::size_t start = 1);
// The text of `s` before the last `sep`, or all of `s` when there is none.
std::string BeforeRev(std::string_view sep, std::string_view s);
// The text of `s` after the last `sep`, or the empty text when there is none.
std::string AfterRev(std::string_view sep, std::string_view s);

}  // namespace engine
