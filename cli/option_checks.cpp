// SPDX-License-Identifier: GPL-3.0-or-later
// The shared option checks; CLI11's own number checks would let "nan" and "1e1" through.
#include "cli/option_checks.h"

#include "settings/property_store.h"

#include <charconv>

namespace cli {

std::string rangeText(engine::IntRange range) { return std::to_string(range.min) + " to " + std::to_string(range.max); }

std::string defaultText(int value) { return " (default " + std::to_string(value) + ")"; }

// `from_chars` ignores the locale and takes a leading minus but no plus sign or blank, so "-5"
// gives -5 while "+5" and " 5" give nothing.
std::optional<int> wholeNumber(std::string_view text) {
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, ec] = std::from_chars(text.data(), end, value);
    // Stopping before the end refuses trailing text: "1e1" parses as 1 and stops at the "e". A
    // number too big for an int sets `ec`.
    if (ec != std::errc() || stop != end || text.empty()) return std::nullopt;
    return value;
}

// The validator runs later, during the parse, so `what` is copied into a string it owns.
CLI::Validator wholeNumberIn(engine::IntRange range, std::string_view what) {
    return CLI::Validator(
        [range, what = std::string(what)](std::string& text) -> std::string {
            // An empty string tells CLI11 the value is accepted; other text is the error.
            if (const auto value = wholeNumber(text); value && range.contains(*value)) return {};
            return "takes " + what + " from " + rangeText(range) + ", not '" + text + "'";
        },
        "");
}

CLI::Validator decimalIn(bool (*valid)(double), std::string what) {
    return CLI::Validator(
        [valid, what = std::move(what)](std::string& text) -> std::string {
            const std::optional<double> value = settings::parseDecimal(text);
            if (value && valid(*value)) return {};
            return "takes " + what + ", not '" + text + "'";
        },
        "");
}

}  // namespace cli
