// What the engine reads to shape a render, asked at the moment it needs each value.
// The window answers from its controls, the command line and the tests from plain values.
#pragma once

#include <optional>
#include <string>

namespace engine {

enum class OutputFormat { wav = 0, mp3 = 1, ogg = 2, aiff = 3 };

class RenderSettings {
public:
    virtual ~RenderSettings() = default;

    // Watermark placement and level.
    virtual bool insertWatermark() const = 0;       // whether copies are scheduled at all
    virtual int insertAt() const = 0;               // first copy's start, whole seconds, never below 0
    virtual bool repeat() const = 0;                // whether copies follow the first one
    virtual int repeatInterval() const = 0;         // seconds from one copy's start to the next, 1 to 3600
    virtual bool keepLength() const = 0;            // drop copies that would end after the source
    virtual int volume() const = 0;                 // copies' volume in percent, 0 to 500, 100 unity
    virtual int pan() const = 0;                    // copies' pan, -10 (left) to 10 (right)
    virtual bool randomPan() const = 0;             // a random pan per copy instead of pan()
    virtual std::string watermarkFile() const = 0;  // path of the watermark audio

    // Output format: the list texts as shown (setting_lists.h), from which the engine
    // derives its values.
    virtual OutputFormat outputFormat() const = 0;
    virtual int channelsIndex() const = 0;           // index into channelItems: 0 stereo, 1 mono
    virtual std::string sampleRateText() const = 0;  // e.g. "44100 hz"
    virtual std::string mp3BitrateText() const = 0;  // e.g. "128 kbps"
    virtual std::string oggQualityText() const = 0;  // e.g. "3 (default quality)"

    // Output location, name and merge.
    virtual std::string suffix() const = 0;           // added to the source's name before the extension
    virtual bool sameDirectory() const = 0;           // outputs beside their sources
    virtual std::string outputDirectory() const = 0;  // else the outputs' folder, used as typed
    virtual bool folderPerFile() const = 0;           // one folder per source inside it (only when offered)
    virtual bool merge() const = 0;                   // all sources into one file
    virtual int mergeGap() const = 0;                 // seconds of silence between merged sources, 0 to 20

    // Extras with defaults, so every settings source keeps working without them.
    virtual bool copyTags() const { return true; }  // outputs carry their source's tags
    // The true-peak ceiling of a limiter on the mix in dBTP (below 0); none when unset.
    virtual std::optional<double> limitCeiling() const { return std::nullopt; }
    // The watermark's loudness relative to each source's, in LU; none: volume() alone.
    virtual std::optional<double> tagLevel() const { return std::nullopt; }
};

}  // namespace engine
