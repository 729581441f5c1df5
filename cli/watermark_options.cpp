// SPDX-License-Identifier: GPL-3.0-or-later
// The watermark files, their gains and their turns, as the command line spells them.
#include "cli/watermark_options.h"

#include "settings/property_store.h"

#include <CLI/CLI.hpp>

namespace cli {

namespace {

// CLI11's own number check would let "nan" through.
CLI::Validator gainValue() {
    return CLI::Validator(
        [](std::string& text) -> std::string {
            const std::optional<double> value = settings::parseDecimal(text);
            if (value && engine::validWatermarkGain(*value)) return {};
            return "takes a gain in dB from -60 to 20, not '" + text + "'";
        },
        "");
}

}  // namespace

void addWatermarkOptions(CLI::App& app, WatermarkChoices& choices, engine::RenderSettings& settings) {
    app.add_option("-w,--watermark", choices.files,
                   "watermark file (required unless the preset names one); give it again for more files, which "
                   "take turns over the copies (up to "
                       + std::to_string(engine::maxWatermarkFiles) + ")")
        ->type_name("FILE")
        ->allow_extra_args(false)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    app.add_option("--watermark-gain", choices.gainsDb,
                   "the gain of a watermark file in dB, from -60 to 20 (default 0); the n-th for the n-th -w")
        ->type_name("DB")
        ->allow_extra_args(false)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
        ->check(gainValue());
    const std::map<std::string, engine::TagRotation> rotations {{"in-turn", engine::TagRotation::inTurn},
                                                                {"random", engine::TagRotation::random}};
    app.add_option("--rotate", settings.rotation,
                   "how several watermark files take turns: in-turn or random (the same for every run of a file)")
        ->type_name("HOW")
        ->transform(CLI::CheckedTransformer(rotations));
}

std::string applyWatermarkChoices(const WatermarkChoices& choices, engine::RenderSettings& settings) {
    if (choices.files.size() > static_cast<std::size_t>(engine::maxWatermarkFiles))
        return "-w: at most " + std::to_string(engine::maxWatermarkFiles) + " watermark files";
    if (!choices.files.empty()) {
        settings.watermarkFile = choices.files.front();
        settings.watermarkGainDb = 0;
        settings.moreWatermarks.clear();
        for (std::size_t i = 1; i < choices.files.size(); ++i)
            settings.moreWatermarks.push_back({choices.files[i], 0});
    }
    const std::size_t files = 1 + settings.moreWatermarks.size();
    if (choices.gainsDb.size() > files)
        return "--watermark-gain: " + std::to_string(choices.gainsDb.size()) + " gains for " + std::to_string(files)
            + (files == 1 ? " watermark file" : " watermark files");
    for (std::size_t i = 0; i < choices.gainsDb.size(); ++i)
        (i == 0 ? settings.watermarkGainDb : settings.moreWatermarks[i - 1].gainDb) = choices.gainsDb[i];
    return {};
}

}  // namespace cli
