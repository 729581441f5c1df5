// SPDX-License-Identifier: GPL-3.0-or-later
// Every render setting at a value other than its default: one row per field of
// engine::RenderSettings, with the key a preset keeps it under, that value as a preset
// writes it, and who carries it. The round-trip tests send the whole value through the
// window, the presets and the command line and compare it whole, so a field that one of
// them drops fails them.
#pragma once

#include "engine/render_settings.h"

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace engine {

// Every field by name; a field added to RenderSettings does not compile here until it is
// printed, and then fails EveryFieldHasARow until it has a row below.
inline void PrintTo(const RenderSettings& s, std::ostream* out) {
    const auto& [insertWatermark, insertAt, repeat, repeatInterval, keepLength, volume, pan, randomPan, watermarkFile,
                 outputFormat, channelsIndex, sampleRateText, mp3BitrateText, oggQualityText, suffix, sameDirectory,
                 outputDirectory, folderPerFile, merge, mergeGap, copyTags, limitCeiling, tagLevel, onBeat, everyBars,
                 fromBar, bpm, repeatIntervalMax, jitter, endTag, watermarkGainDb, moreWatermarks, rotation, fadeMs,
                 duckDb, duckAttackMs, duckReleaseMs, tagLevelPerCopy, perCopyRangeDb]
        = s;
    const auto optional = [](const std::optional<double>& v) { return v ? std::to_string(*v) : std::string("(none)"); };
    *out << "{insertWatermark " << insertWatermark << ", insertAt " << insertAt << ", repeat " << repeat
         << ", repeatInterval " << repeatInterval << ", keepLength " << keepLength << ", volume " << volume << ", pan "
         << pan << ", randomPan " << randomPan << ", watermarkFile " << watermarkFile << ", outputFormat "
         << static_cast<int>(outputFormat) << ", channelsIndex " << channelsIndex << ", sampleRateText "
         << sampleRateText << ", mp3BitrateText " << mp3BitrateText << ", oggQualityText " << oggQualityText
         << ", suffix " << suffix << ", sameDirectory " << sameDirectory << ", outputDirectory " << outputDirectory
         << ", folderPerFile " << folderPerFile << ", merge " << merge << ", mergeGap " << mergeGap << ", copyTags "
         << copyTags << ", limitCeiling " << limitCeiling.value_or(0) << (limitCeiling ? "" : " (none)")
         << ", tagLevel " << tagLevel.value_or(0) << (tagLevel ? "" : " (none)") << ", onBeat " << onBeat
         << ", everyBars " << everyBars << ", fromBar " << fromBar << ", bpm " << optional(bpm)
         << ", repeatIntervalMax " << repeatIntervalMax << ", jitter " << jitter << ", endTag " << endTag
         << ", watermarkGainDb " << watermarkGainDb << ", moreWatermarks [";
    for (const engine::ExtraWatermark& w : moreWatermarks)
        *out << w.file << " " << w.gainDb << " dB; ";
    *out << "], rotation " << static_cast<int>(rotation) << ", fadeMs " << fadeMs << ", duckDb " << optional(duckDb)
         << ", duckAttackMs " << duckAttackMs << ", duckReleaseMs " << duckReleaseMs << ", tagLevelPerCopy "
         << tagLevelPerCopy << ", perCopyRangeDb " << perCopyRangeDb << "}";
}

// The number of fields PrintTo names.
inline constexpr std::size_t renderSettingsFieldCount = 39;

}  // namespace engine

namespace enginetest {

// Who carries a setting besides the command line and a preset read by it.
enum class Carrier {
    window,         // a control of the window, saved in the window's presets
    windowUnsaved,  // a control of the window that its presets do not hold
};

struct SettingChange {
    std::string key;     // the preset key, in the files' spelling
    std::string stored;  // the changed value as a preset holds it
    Carrier carrier;
    std::function<void(engine::RenderSettings&)> change;  // sets the field to the changed value
    std::function<void(engine::RenderSettings&)> reset;   // sets the field back to its default
};

template <auto field, class Value>
SettingChange row(std::string key, std::string stored, Carrier carrier, Value value) {
    return {std::move(key), std::move(stored), carrier, [value](engine::RenderSettings& s) { s.*field = value; },
            [](engine::RenderSettings& s) { s.*field = engine::RenderSettings {}.*field; }};
}

// One row per field. `watermark` and `outputDirectory` are the paths those fields take,
// so that a run with the changed value can start.
inline std::vector<SettingChange> settingChanges(const std::string& watermark, const std::string& outputDirectory) {
    using S = engine::RenderSettings;
    using enum Carrier;
    return {
        row<&S::insertWatermark>("checkbox7.checked", "False", window, false),
        row<&S::insertAt>("spinedit1.value", "7", window, 7),
        row<&S::repeat>("checkbox8.checked", "False", window, false),
        row<&S::repeatInterval>("spinedit2.value", "9", window, 9),
        row<&S::keepLength>("CheckBox3.Checked", "True", windowUnsaved, true),
        row<&S::volume>("trackbar1.position", "250", window, 250),
        row<&S::pan>("trackbar2.position", "-4", window, -4),
        row<&S::randomPan>("checkbox4.checked", "True", window, true),
        row<&S::watermarkFile>("Combobox4.Text", watermark, window, watermark),
        row<&S::outputFormat>("radiogroup1.itemindex", "2", window, engine::OutputFormat::ogg),
        row<&S::channelsIndex>("combobox1.itemindex", "1", window, 1),
        row<&S::sampleRateText>("combobox2.itemindex", "3", window, std::string("22050 hz")),
        row<&S::mp3BitrateText>("combobox6.itemindex", "0", window, std::string("320 kbps")),
        row<&S::oggQualityText>("combobox3.itemindex", "7", window, std::string("7")),
        row<&S::suffix>("Edit3.Text", "_STAMPED", window, std::string("_STAMPED")),
        row<&S::sameDirectory>("checkbox2.checked", "False", window, false),
        row<&S::outputDirectory>("ComboBox5.Text", outputDirectory, window, outputDirectory),
        row<&S::folderPerFile>("CheckBox5.Checked", "True", windowUnsaved, true),
        row<&S::merge>("CheckBox1.Checked", "True", windowUnsaved, true),
        row<&S::mergeGap>("spinedit3.value", "5", window, 5),
        row<&S::copyTags>("CommandLine.Tags", "False", window, false),
        row<&S::limitCeiling>("CommandLine.Limit", "-2.5", window, std::optional<double>(-2.5)),
        row<&S::tagLevel>("CommandLine.TagLevel", "-12", window, std::optional<double>(-12)),
        row<&S::onBeat>("Placement.OnBeat", "True", window, true),
        row<&S::everyBars>("Placement.EveryBars", "4", window, 4),
        row<&S::fromBar>("Placement.FromBar", "3", window, 3),
        row<&S::bpm>("Placement.Bpm", "87.5", window, std::optional<double>(87.5)),
        row<&S::repeatIntervalMax>("Placement.IntervalMax", "12", window, 12),
        row<&S::jitter>("Placement.Jitter", "2", window, 2),
        row<&S::endTag>("Placement.EndTag", "True", window, true),
        row<&S::watermarkGainDb>("Watermarks.Gain", "-3", window, -3.0),
        row<&S::moreWatermarks>("Watermarks.File2", watermark, window,
                                std::vector<engine::ExtraWatermark> {{watermark, 0}}),
        row<&S::rotation>("Watermarks.Rotation", "1", window, engine::TagRotation::random),
        row<&S::fadeMs>("Copies.Fade", "20", window, 20),
        row<&S::duckDb>("Copies.Duck", "6", window, std::optional<double>(6)),
        row<&S::duckAttackMs>("Copies.DuckAttack", "80", window, 80),
        row<&S::duckReleaseMs>("Copies.DuckRelease", "400", window, 400),
        row<&S::tagLevelPerCopy>("Copies.PerCopyLevel", "True", window, true),
        row<&S::perCopyRangeDb>("Copies.PerCopyRange", "4.5", window, 4.5),
    };
}

// The default value with every row's change made, except rows whose carrier `keeps`
// refuses: those stay at their default.
inline engine::RenderSettings changedSettings(const std::vector<SettingChange>& rows,
                                              const std::function<bool(Carrier)>& keeps = {}) {
    engine::RenderSettings s;
    for (const SettingChange& r : rows)
        if (!keeps || keeps(r.carrier)) r.change(s);
    return s;
}

// A preset's lines holding every row's changed value.
inline std::vector<std::string> presetLines(const std::vector<SettingChange>& rows) {
    std::vector<std::string> lines {"[Form1]"};
    for (const SettingChange& r : rows)
        lines.push_back(r.key + "=" + r.stored);
    return lines;
}

}  // namespace enginetest
