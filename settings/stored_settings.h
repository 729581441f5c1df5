// SPDX-License-Identifier: GPL-3.0-or-later
// The seventeen settings that presets and the settings file hold, each under the key the
// files spell it with ("Combobox4.Text"), in the order the files list them. The window
// stores its controls under these keys; the command line reads presets by them.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace settings {

enum class StoredSetting {
    watermarkFile,
    outputDirectory,
    suffix,
    insertAt,
    repeatInterval,
    mergeGap,
    volume,
    pan,
    sameDirectory,
    randomPan,
    insertWatermark,
    repeat,
    channelsIndex,
    sampleRateIndex,
    oggQualityIndex,
    mp3BitrateIndex,
    outputFormatIndex,
};

struct StoredEntry {
    StoredSetting setting;
    std::string_view key;  // component name, ".", property name, letter case as written
};

inline constexpr std::array<StoredEntry, 17> storedEntries {{
    {StoredSetting::watermarkFile, "Combobox4.Text"},
    {StoredSetting::outputDirectory, "ComboBox5.Text"},
    {StoredSetting::suffix, "Edit3.Text"},
    {StoredSetting::insertAt, "spinedit1.value"},
    {StoredSetting::repeatInterval, "spinedit2.value"},
    {StoredSetting::mergeGap, "spinedit3.value"},
    {StoredSetting::volume, "trackbar1.position"},
    {StoredSetting::pan, "trackbar2.position"},
    {StoredSetting::sameDirectory, "checkbox2.checked"},
    {StoredSetting::randomPan, "checkbox4.checked"},
    {StoredSetting::insertWatermark, "checkbox7.checked"},
    {StoredSetting::repeat, "checkbox8.checked"},
    {StoredSetting::channelsIndex, "combobox1.itemindex"},
    {StoredSetting::sampleRateIndex, "combobox2.itemindex"},
    {StoredSetting::oggQualityIndex, "combobox3.itemindex"},
    {StoredSetting::mp3BitrateIndex, "combobox6.itemindex"},
    {StoredSetting::outputFormatIndex, "radiogroup1.itemindex"},
}};

// The section every settings and preset file keeps them in: the main window's name.
inline constexpr std::string_view settingsSection = "Form1";

// What an output carries beyond the mix, in the same section under the names the command
// line gave them first; the window stores its level controls under them too. An empty or
// missing key means the first of each: tags copied, no limiter, no tag level.
inline constexpr std::string_view tagsKey = "CommandLine.Tags";          // True or False
inline constexpr std::string_view limitKey = "CommandLine.Limit";        // the limiter's ceiling, dBTP; empty: none
inline constexpr std::string_view tagLevelKey = "CommandLine.TagLevel";  // LU from each source's loudness; empty: none

// Where the copies go and how they sound, beyond the window's first controls; a missing or
// empty key means the default: whole seconds, one watermark, plain copies.
inline constexpr std::string_view onBeatKey = "Placement.OnBeat";            // True or False
inline constexpr std::string_view everyBarsKey = "Placement.EveryBars";      // bars
inline constexpr std::string_view fromBarKey = "Placement.FromBar";          // bar, 1 the first
inline constexpr std::string_view bpmKey = "Placement.Bpm";                  // empty: the tag, else detected
inline constexpr std::string_view intervalMaxKey = "Placement.IntervalMax";  // 0: a fixed interval
inline constexpr std::string_view jitterKey = "Placement.Jitter";            // seconds or bars
inline constexpr std::string_view endTagKey = "Placement.EndTag";            // True or False
inline constexpr std::string_view watermarkGainKey = "Watermarks.Gain";      // dB of the first watermark
inline constexpr std::string_view rotationKey = "Watermarks.Rotation";       // 0 in turn, 1 random
// The further watermark files and their gains, numbered from 2 ("Watermarks.File2",
// "Watermarks.Gain2"); a file without its gain has 0 dB.
inline constexpr std::string_view watermarkFileKeyStem = "Watermarks.File";
inline constexpr std::string_view watermarkGainKeyStem = "Watermarks.Gain";
inline std::string numberedKey(std::string_view stem, int number) { return std::string(stem) + std::to_string(number); }
inline constexpr std::string_view fadeKey = "Copies.Fade";                  // ms
inline constexpr std::string_view duckKey = "Copies.Duck";                  // dB; empty: none
inline constexpr std::string_view duckAttackKey = "Copies.DuckAttack";      // ms
inline constexpr std::string_view duckReleaseKey = "Copies.DuckRelease";    // ms
inline constexpr std::string_view perCopyLevelKey = "Copies.PerCopyLevel";  // True or False
inline constexpr std::string_view perCopyRangeKey = "Copies.PerCopyRange";  // dB

}  // namespace settings
