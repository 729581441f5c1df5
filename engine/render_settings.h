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
#include <vector>

namespace engine {

enum class OutputFormat { wav = 0, mp3 = 1, ogg = 2, aiff = 3 };
inline constexpr int outputFormatCount = 4;

// How several watermark files take turns over a source's copies.
enum class TagRotation { inTurn = 0, random = 1 };

// A watermark file besides the first, with a gain of its own.
struct ExtraWatermark {
    std::string file;
    double gainDb = 0;  // added to its copies' level (validWatermarkGain)
    bool operator==(const ExtraWatermark&) const = default;
};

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

    // Placement on the source's beat, and varied placement.
    bool onBeat = false;        // copies every everyBars bars from bar fromBar instead of whole seconds
    int everyBars = 8;          // in barsRange
    int fromBar = 1;            // 1: the bar that starts at the first beat; in fromBarRange
    std::optional<double> bpm;  // a typed tempo (validBpm); none: the source's tempo tag, else detected
    int repeatIntervalMax = 0;  // above the interval (in bars on the beat): each gap drawn from interval to this
    int jitter = 0;             // the first copy later by a random 0 to jitter seconds (whole bars on the beat)
    bool endTag = false;        // one more copy, the last, ending where the source ends

    // Several watermark files, and each copy's shape and level.
    double watermarkGainDb = 0;                  // the first watermark's own gain (validWatermarkGain)
    std::vector<ExtraWatermark> moreWatermarks;  // taking turns with the first, as rotation says
    TagRotation rotation = TagRotation::inTurn;
    int fadeMs = 0;                // each copy fades in and out over this long; in fadeRange
    std::optional<double> duckDb;  // the music lowered this many dB under each copy (validDuck)
    int duckAttackMs = 50;         // the ramp down before a copy, in duckRampRange
    int duckReleaseMs = 250;       // the ramp back up after it, in duckRampRange
    bool tagLevelPerCopy = false;  // with tagLevel: each copy from the music's loudness around it
    double perCopyRangeDb = 6;     // how far a copy's gain may move from the whole track's (validPerCopyRange)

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
