// SPDX-License-Identifier: GPL-3.0-or-later
// Options for each copy's shape in the mix: fades, ducking and a level per copy, with the
// ranges of the settings' lists.
#include "cli/copy_shape_options.h"

#include "cli/option_checks.h"

#include <CLI/CLI.hpp>

namespace cli {

namespace { }  // namespace

// Binds the options to the settings and then checks how they depend on each other. Range checks
// run on each value while CLI11 parses; copyShapeProblem has to wait until parsing is over, since
// it compares what was typed with the final settings.
void addCopyShapeOptions(CLI::App& app, engine::RenderSettings& s) {
    // The help shows defaults from a fresh object, because the one passed in may already hold
    // other values.
    const engine::RenderSettings defaults;
    app.add_option("--fade", s.fadeMs,
                   "each copy fades in and out over MS, straight lines, shorter on a short copy"
                       + defaultText(defaults.fadeMs))
        ->type_name("MS")
        ->check(wholeNumberIn(engine::fadeRange, "whole milliseconds"));
    // Has no default number to show: without a depth the setting tests false, and copyShapeProblem
    // relies on that.
    app.add_option("--duck", s.duckDb, "lower the music DB under each copy, e.g. 6 (default: not lowered)")
        ->type_name("DB")
        ->check(decimalIn(engine::validDuck, "a depth in dB above 0 up to " + std::to_string(engine::maxDuckDb)));
    app.add_option("--duck-attack", s.duckAttackMs,
                   "with --duck: the music down over MS, at the depth where a copy starts"
                       + defaultText(defaults.duckAttackMs))
        ->type_name("MS")
        ->check(wholeNumberIn(engine::duckRampRange, "whole milliseconds"));
    app.add_option("--duck-release", s.duckReleaseMs,
                   "with --duck: the music back up over MS from a copy's end; close copies share one dip"
                       + defaultText(defaults.duckReleaseMs))
        ->type_name("MS")
        ->check(wholeNumberIn(engine::duckRampRange, "whole milliseconds"));
    // The flag takes no value such as --per-copy=false, so typing it can only switch the setting
    // on.
    app.add_flag("--per-copy", s.tagLevelPerCopy,
                 "with --tag-level: each copy's level from the music in the 3 s around it, not the whole track")
        ->disable_flag_override();
    // The cast affects the help text only, which shows whole decibels.
    app.add_option("--per-copy-range", s.perCopyRangeDb,
                   "with --per-copy: a copy's gain stays within DB of the whole track's"
                       + defaultText(static_cast<int>(defaults.perCopyRangeDb)))
        ->type_name("DB")
        ->check(decimalIn(engine::validPerCopyRange,
                          "a range in dB from 0 to " + std::to_string(engine::maxPerCopyRangeDb)));
}

// Asks app whether the refining option was typed, but looks for its partner in the settings, so
// --per-copy passes when tagLevel came from elsewhere. A refining value that was not typed is not
// questioned. The first problem found is the one returned.
std::string copyShapeProblem(const CLI::App& app, const engine::RenderSettings& s) {
    if (app.count("--per-copy") && !s.tagLevel) return "--per-copy needs --tag-level";
    if (app.count("--per-copy-range") && !s.tagLevelPerCopy) return "--per-copy-range needs --per-copy";
    // If both ramps were typed without a depth, the message names --duck-attack.
    if ((app.count("--duck-attack") || app.count("--duck-release")) && !s.duckDb)
        return std::string(app.count("--duck-attack") ? "--duck-attack" : "--duck-release") + " needs --duck";
    return {};
}

}  // namespace cli
