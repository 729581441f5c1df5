// SPDX-License-Identifier: GPL-3.0-or-later
// The checks and help phrases every group of options shares: whole numbers and decimals
// within the settings' ranges, said the same way wherever an option takes one.
#pragma once

#include "engine/setting_lists.h"

#include <CLI/CLI.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace cli {

// "1 to 3600", as the help says a range.
std::string rangeText(engine::IntRange range);
// " (default 3)".
std::string defaultText(int value);

// `text` as a whole decimal number and nothing else; nothing otherwise.
std::optional<int> wholeNumber(std::string_view text);

// A whole number within `range`; refused as "takes <what> from <min> to <max>, not '<text>'".
CLI::Validator wholeNumberIn(engine::IntRange range, std::string_view what = "a whole number");

// A decimal number (digits with at most one point, so no "nan" or "inf") that `valid`
// takes; refused as "takes <what>, not '<text>'".
CLI::Validator decimalIn(bool (*valid)(double), std::string what);

}  // namespace cli
