// SPDX-License-Identifier: GPL-3.0-or-later
// The watermark files, their gains and their turns, as the command line spells them.
#include "cli/watermark_options.h"

#include "cli/option_checks.h"

#include <CLI/CLI.hpp>

namespace cli {

// Registers the watermark options with the parser, then merges what they collected into the render
// settings. Files and gains are only gathered in `choices` during the parse, since a gain is
// paired with its file by position and the count of files may come from the preset; --rotate
// writes straight to `settings`. Both objects must therefore outlive the parse, and
// applyWatermarkChoices belongs after it.
void addWatermarkOptions(CLI::App& app, WatermarkChoices& choices, engine::RenderSettings& settings) {
    // Each -w takes one value, so an argument after it is not swallowed; TakeAll keeps the repeats
    // in order.
    app.add_option("-w,--watermark", choices.files,
                   "watermark file (required unless the preset names one); give it again for more files, which "
                   "take turns over the copies (up to "
                       + std::to_string(engine::maxWatermarkFiles) + ")")
        ->type_name("FILE")
        ->option_text("FILE")
        ->allow_extra_args(false)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    app.add_option("--watermark-gain", choices.gainsDb,
                   "the gain of a watermark file in dB, from -60 to 20 (default 0); the n-th for the n-th -w")
        ->type_name("DB")
        ->option_text("DB")
        ->allow_extra_args(false)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
        ->check(decimalIn(engine::validWatermarkGain, "a gain in dB from -60 to 20"));
    // How several files take turns; the help's "a or b (default a)" gives the completions their words.
    app.add_option_function<std::string>(
           "--rotate",
           [&settings](const std::string& how) {
               // The membership check runs before this callback, so whatever is not "random" here
               // is "in-turn".
               settings.rotation = how == "random" ? engine::TagRotation::random : engine::TagRotation::inTurn;
           },
           "in-turn or random (default in-turn)")
        ->type_name("HOW")
        ->check(CLI::IsMember({"in-turn", "random"}).description(""));
}

std::string applyWatermarkChoices(const WatermarkChoices& choices, engine::RenderSettings& settings) {
    if (choices.files.size() > static_cast<std::size_t>(engine::maxWatermarkFiles))
        return "-w: at most " + std::to_string(engine::maxWatermarkFiles) + " watermark files";
    // New files start at 0 dB, so the gains of a preset's files never carry over to them.
    if (!choices.files.empty()) {
        settings.watermarkFile = choices.files.front();
        settings.watermarkGainDb = 0;
        settings.moreWatermarks.clear();
        for (std::size_t i = 1; i < choices.files.size(); ++i)
            settings.moreWatermarks.push_back({choices.files[i], 0});
    }
    // Counted after the files are settled, so gains given without -w go to the preset's files.
    const std::size_t files = 1 + settings.moreWatermarks.size();
    if (choices.gainsDb.size() > files)
        return "--watermark-gain: " + std::to_string(choices.gainsDb.size()) + " gains for " + std::to_string(files)
            + (files == 1 ? " watermark file" : " watermark files");
    // With two files and the single gain -3, the first gets -3 dB and the second keeps its own.
    // The count check above keeps `i - 1` in range.
    for (std::size_t i = 0; i < choices.gainsDb.size(); ++i)
        (i == 0 ? settings.watermarkGainDb : settings.moreWatermarks[i - 1].gainDb) = choices.gainsDb[i];
    return {};
}

}  // namespace cli
