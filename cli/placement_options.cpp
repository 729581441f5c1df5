// SPDX-License-Identifier: GPL-3.0-or-later
// Options for where the copies go, each checked against the settings' own ranges.
#include "cli/placement_options.h"

#include "cli/option_checks.h"
#include "engine/setting_lists.h"
#include "settings/property_store.h"

#include <CLI/CLI.hpp>

#include <climits>
#include <cstdio>

namespace cli {

namespace {

// "N" or "N-M" within `range`, M not below N; nothing when malformed or outside.
std::optional<IntervalChoice> intervalOf(const std::string& text, engine::IntRange range) {
    // With no dash, find gives npos and substr takes the whole text, so "8" and "8-12" share this
    // line. The split is at the first dash, and the text after it must itself be a whole number.
    const std::size_t dash = text.find('-');
    const std::optional<int> low = wholeNumber(std::string_view(text).substr(0, dash));
    if (!low || !range.contains(*low)) return std::nullopt;
    // An absent maximum marks a lone number. It stays distinct from "8-8", which passes the checks
    // below and carries a maximum of 8.
    if (dash == std::string::npos) return IntervalChoice {*low, std::nullopt};
    const std::optional<int> high = wholeNumber(std::string_view(text).substr(dash + 1));
    if (!high || !range.contains(*high) || *high < *low) return std::nullopt;
    return IntervalChoice {*low, *high};
}

// The lambda holds its own copy of the range because the validator runs during the parse, long
// after this call has returned. An empty string tells CLI11 the value is accepted; other text
// becomes the error.
CLI::Validator intervalIn(engine::IntRange range) {
    return CLI::Validator(
        [range](std::string& text) -> std::string {
            if (intervalOf(text, range)) return {};
            return "takes a whole number from " + rangeText(range) + ", or a range N-M within it, not '" + text + "'";
        },
        "");
}

// "auto", or a tempo in BPM.
std::optional<std::optional<double>> bpmOf(const std::string& text) {
    // Two levels of optional keep two answers apart: an outer value holding nothing means "auto",
    // while an empty outer one means malformed. Returning nullopt here would make the validator
    // refuse "auto".
    if (text == "auto") return std::optional<double> {};
    const std::optional<double> value = settings::parseDecimal(text);
    if (value && engine::validBpm(*value)) return value;
    return std::nullopt;
}

// %g drops trailing zeros, so 62.5 prints as "62.5" and 90.0 as "90", where std::to_string would
// give "90.000000".
std::string bpmText(double bpm) {
    char text[16];
    std::snprintf(text, sizeof text, "%g", bpm);
    return text;
}

CLI::Validator bpmValue() {
    return CLI::Validator(
        [](std::string& text) -> std::string {
            if (bpmOf(text)) return {};
            return "takes auto or a tempo from " + bpmText(engine::minBpm) + " to " + bpmText(engine::maxBpm)
                + " BPM, not '" + text + "'";
        },
        "");
}

}  // namespace

void addPlacementOptions(CLI::App& app, engine::RenderSettings& s, PlacementChoices& choices) {
    // Freshly built settings supply the defaults shown in the help, since s may already hold a
    // preset's values.
    const engine::RenderSettings defaults;
    app.add_option("--at", s.insertAt,
                   "first insertion, whole seconds from " + std::to_string(engine::minInsertAt)
                       + defaultText(defaults.insertAt))
        ->type_name("SEC")
        ->check(wholeNumberIn({engine::minInsertAt, INT_MAX}));
    // The parsed interval waits in choices instead of going straight into s, because which unit
    // supplies the gaps' maximum is known only once all options are read. The lambdas keep
    // references, so s and choices must outlive the parse.
    app.add_option_function<std::string>(
           "--every",
           [&choices](const std::string& text) { choices.seconds = intervalOf(text, engine::repeatIntervalRange); },
           "repeat interval, " + rangeText(engine::repeatIntervalRange) + defaultText(defaults.repeatInterval)
               + "; N-M draws each gap from N to M seconds")
        ->type_name("SEC[-SEC]")
        ->check(intervalIn(engine::repeatIntervalRange));
    app.add_option_function<std::string>(
           "--every-bars", [&choices](const std::string& text) { choices.bars = intervalOf(text, engine::barsRange); },
           "copies on the source's beat, every N bars (" + rangeText(engine::barsRange)
               + "), instead of seconds; N-M draws each gap from N to M bars" + defaultText(defaults.everyBars))
        ->type_name("N[-M]")
        ->check(intervalIn(engine::barsRange));
    // This sets the bar number only. Placement on the beat is switched on by --every-bars or by
    // what the settings already held.
    app.add_option("--from-bar", s.fromBar,
                   "on the beat, the first copy at bar K (1 starts at the first beat)" + defaultText(defaults.fromBar))
        ->type_name("K")
        ->check(wholeNumberIn(engine::fromBarRange));
    // CLI11 runs the check before this function, so malformed text does not get here. value_or
    // then strips the outer optional: "auto" leaves s.bpm empty, clearing a tempo from a preset,
    // and a number is stored.
    app.add_option_function<std::string>(
           "--bpm", [&s](const std::string& text) { s.bpm = bpmOf(text).value_or(std::nullopt); },
           "on the beat, the tempo: auto (the source's BPM tag, else detected; default) or " + bpmText(engine::minBpm)
               + " to " + bpmText(engine::maxBpm) + ", beat 1 at 0 s")
        ->type_name("auto|BPM")
        ->check(bpmValue());
    app.add_option("--jitter", s.jitter,
                   "the first copy later by a random 0 to N seconds (whole bars on the beat), the same for the same "
                   "file name and settings"
                       + defaultText(defaults.jitter))
        ->type_name("N")
        ->check(wholeNumberIn(engine::jitterRange));
    // disable_flag_override refuses forms such as --end-tag=false, so this flag can switch the
    // setting on but not turn off one that a preset stored.
    app.add_flag("--end-tag", s.endTag, "one more copy, the last, ending where the source ends")
        ->disable_flag_override();
    // The callback runs only when the flag is given; otherwise the repeat setting from a preset
    // stands.
    app.add_flag_callback(
           "--once", [&s] { s.repeat = false; }, "insert one copy only")
        ->disable_flag_override();
    app.add_flag_callback(
           "--no-watermark", [&s] { s.insertWatermark = false; }, "schedule no copies")
        ->disable_flag_override();
    app.add_flag("--keep-length", s.keepLength, "keep only copies that end by the source's end")
        ->disable_flag_override();
}

// Call this once, after the parse. The intervals are written before the range check, so s may
// already be changed when an error text comes back.
std::string applyPlacementChoices(const PlacementChoices& choices, engine::RenderSettings& s) {
    // This comes first because the unit chosen below depends on it. Nothing here clears onBeat, so
    // --every alone, over settings already on the beat, updates the seconds but leaves placement
    // in bars.
    if (choices.bars) s.onBeat = true;
    if (choices.seconds) s.repeatInterval = choices.seconds->interval;
    if (choices.bars) s.everyBars = choices.bars->interval;
    // The gaps' maximum is in the unit the placement uses: an interval given alone is fixed.
    if (s.onBeat && choices.seconds && choices.seconds->maximum)
        return "--every N-M draws gaps in seconds; on the beat give the range as --every-bars N-M";
    // Only the interval in the active unit may set the maximum. If that one was not given, the
    // stored maximum stays as it was.
    const std::optional<IntervalChoice>& used = s.onBeat ? choices.bars : choices.seconds;
    // Zero stands for no range: off the beat, --every 30-60 stores 30 and 60, while --every 30
    // stores 30 and 0, which also wipes a range left by a preset.
    if (used) s.repeatIntervalMax = used->maximum.value_or(0);
    return {};
}

}  // namespace cli
