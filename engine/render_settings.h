// SPDX-License-Identifier: GPL-3.0-or-later
// The render settings value: every setting that shapes a render, with its default. The
// window fills one from its controls, the command line from its options and preset; the
// engine and a batch run each hold a copy. Ranges and lists are in setting_lists.h.
//
// A field added here is given a non-default value in tests/engine/every_setting.h (it
// does not compile until then), and the round-trip tests then carry it through the window,
// the presets and the command line.
#pragma once

#include "engine/setting_lists.h"

#include <optional>
#include <string>
#include <string_view>

namespace engine {

enum class OutputFormat { wav = 0, mp3 = 1, ogg = 2, aiff = 3 };
inline constexpr int outputFormatCount = 4;

struct RenderSettings {
    // Watermark placement and level.
    bool insertWatermark = true;  // whether copies are scheduled at all
    int insertAt = 1;             // first copy's start, whole seconds, never below minInsertAt
    bool repeat = true;           // whether copies follow the first one
    int repeatInterval = 3;       // seconds from one copy's start to the next, in repeatIntervalRange
    bool keepLength = false;      // drop copies that would end after the source
    int volume = 100;             // copies' volume in percent, in volumeRange, 100 unity
    int pan = 0;                  // copies' pan, in panRange, -10 left
    bool randomPan = false;       // a random pan per copy instead of pan
    std::string watermarkFile;    // path of the watermark audio

    // Output format: the list items as shown, from which the engine derives its values.
    OutputFormat outputFormat = OutputFormat::wav;
    int channelsIndex = defaultChannelIndex;  // index into channelItems: 0 stereo, 1 mono
    std::string sampleRateText {sampleRateItems[defaultSampleRateIndex]};
    std::string mp3BitrateText {mp3BitrateItems[defaultMp3BitrateIndex]};
    std::string oggQualityText {oggQualityItems[defaultOggQualityIndex]};

    // Output location, name and merge.
    std::string suffix {defaultSuffix};  // added to the source's name before the extension
    bool sameDirectory = true;           // outputs beside their sources
    std::string outputDirectory;         // else the outputs' folder, used as typed
    bool folderPerFile = false;          // one folder per source inside it, where offered
    bool merge = false;                  // all sources into one file
    int mergeGap = 1;                    // seconds of silence between merged sources, in mergeGapRange

    // What an output carries beyond the mix (the command line and presets set these).
    bool copyTags = true;                // outputs carry their source's tags
    std::optional<double> limitCeiling;  // a limiter's true-peak ceiling on the mix (validCeiling); none: off
    std::optional<double> tagLevel;      // the watermark's loudness relative to each source's (validTagLevel)

    // A folder per source is offered only for separate outputs in a chosen folder.
    bool folderPerFileOffered() const { return !sameDirectory && !merge; }
    // Whether outputs go into a folder per source: chosen and offered.
    bool usesFolderPerFile() const { return folderPerFile && folderPerFileOffered(); }

    bool operator==(const RenderSettings&) const = default;
};

// The folder a source's output goes into when there is one per source: its file name up
// to the first dot ("song.live.mp3" gives "song").
inline std::string_view perFileFolderName(std::string_view fileName) { return fileName.substr(0, fileName.find('.')); }

}  // namespace engine
