// Options for what an output carries beyond the mix: tags, the copies' level relative to
// each source, and the limiter.
#include "cli/output_options.h"

#include <CLI/CLI.hpp>

#include <charconv>

namespace cli {

namespace {

constexpr double defaultCeiling = -1.0;

// A ceiling in dB below full scale; the default for no text, nothing when malformed.
std::optional<double> ceilingOf(const std::string& text) {
    if (text.empty()) return defaultCeiling;
    double value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, ec] = std::from_chars(text.data(), end, value);
    if (ec == std::errc() && stop == end && value < 0 && value >= -60) return value;
    return std::nullopt;
}

CLI::Validator ceilingValue() {
    return CLI::Validator(
        [](std::string& text) -> std::string {
            if (ceilingOf(text)) return {};
            return "takes a ceiling in dBTP from -60 to just under 0, not '" + text + "'";
        },
        "");
}

}  // namespace

void addOutputOptions(CLI::App& app, Options& o) {
    app.add_flag("!--no-tags", o.tags, "outputs without the source's tags and pictures (carried by default)")
        ->disable_flag_override();
    app.add_option_function<std::string>(
           "--limit", [&o](const std::string& text) { o.limit = ceilingOf(text); },
           "limit the mix's true peak to DBTP, e.g. --limit=-1.5 (default -1.0)")
        ->type_name("[DBTP]")
        ->expected(0, 1)
        ->check(ceilingValue());
    app.add_option("--tag-level", o.tagLevel,
                   "the watermark's loudness LU from each source's (EBU R 128), e.g. -16; --volume scales on top")
        ->type_name("LU")
        ->check(CLI::Range(-60.0, 20.0));
}

}  // namespace cli
