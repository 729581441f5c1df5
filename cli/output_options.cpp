// SPDX-License-Identifier: GPL-3.0-or-later
// Options for what an output carries beyond the mix: tags, the copies' level relative to
// each source, and the limiter.
#include "cli/output_options.h"

#include "cli/option_checks.h"
#include "settings/property_store.h"

#include <CLI/CLI.hpp>

#include <cstdio>

namespace cli {

namespace {

// "-1.0": the default ceiling as the help and the attached argument spell it.
std::string defaultCeilingText() {
    char text[16];
    std::snprintf(text, sizeof text, "%.1f", engine::defaultCeiling);
    return text;
}

// A ceiling in dB below full scale; the default for no text, nothing when malformed.
std::optional<double> ceilingOf(const std::string& text) {
    if (text.empty()) return engine::defaultCeiling;
    const std::optional<double> value = settings::parseDecimal(text);
    if (value && engine::validCeiling(*value)) return value;
    return std::nullopt;
}

CLI::Validator ceilingValue() {
    return CLI::Validator(
        [](std::string& text) -> std::string {
            if (ceilingOf(text)) return {};
            return "takes a ceiling in dBTP from " + std::to_string(engine::minCeiling) + " to just under 0, not '"
                + text + "'";
        },
        "");
}

}  // namespace

std::vector<std::string> withLimitValuesAttached(int argc, const char* const* argv) {
    std::vector<std::string> args(argv, argv + argc);
    for (std::size_t i = 1; i < args.size(); ++i) {
        if (args[i] == "--") break;
        if (args[i] == "--limit" && (i + 1 == args.size() || !settings::parseDecimal(args[i + 1])))
            args[i] += "=" + defaultCeilingText();
    }
    return args;
}

void addOutputOptions(CLI::App& app, engine::RenderSettings& s) {
    app.add_flag("!--no-tags", s.copyTags, "outputs without the source's tags and pictures (carried by default)")
        ->disable_flag_override();
    app.add_option_function<std::string>(
           "--limit", [&s](const std::string& text) { s.limitCeiling = ceilingOf(text); },
           "limit the mix's true peak to DBTP, e.g. --limit=-1.5 (default " + defaultCeilingText() + ")")
        ->type_name("[DBTP]")
        ->expected(0, 1)
        ->check(ceilingValue());
    app.add_option("--tag-level", s.tagLevel,
                   "the watermark's loudness LU from each source's (EBU R 128), e.g. -16; --volume scales on top")
        ->type_name("LU")
        ->check(decimalIn(engine::validTagLevel,
                          "a level in LU from " + std::to_string(engine::minTagLevel) + " to "
                              + std::to_string(engine::maxTagLevel)));
}

}  // namespace cli
