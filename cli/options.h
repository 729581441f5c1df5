// The command line's options: parsed into plain values, checked, and offered to the
// engine as its render settings.
#pragma once

#include "cli/shard.h"
#include "engine/render_settings.h"
#include "engine/setting_lists.h"

#include <optional>
#include <string>
#include <vector>

namespace cli {

struct Options {
    std::string watermark;
    std::optional<std::string> outputDir;  // unset: beside each source
    bool folderPerFile = false;
    std::string suffix {engine::defaultSuffix};
    int at = 1;
    int every = 3;
    bool once = false;
    bool noWatermark = false;
    bool keepLength = false;
    int volume = 100;
    int pan = 0;
    bool randomPan = false;
    engine::OutputFormat format = engine::OutputFormat::wav;
    int channelsIndex = 0;  // 0 stereo, 1 mono
    std::string rateText {engine::sampleRateItems[engine::defaultSampleRateIndex]};
    std::string mp3Text {engine::mp3BitrateItems[engine::defaultMp3BitrateIndex]};
    std::string oggText {engine::oggQualityItems[engine::defaultOggQualityIndex]};
    int jobs = 1;
    bool skipExisting = false;
    std::optional<int> mergeGap;  // set: every source joined into one file, this many seconds apart
    bool quiet = false;
    std::optional<std::string> manifest;  // more sources listed in a file, "-" for standard input
    bool nullSeparated = false;           // the manifest's entries end with NUL, not a line end
    std::optional<Shard> shard;           // render only the listed sources of this shard
    std::optional<std::string> report;    // JSON Lines report file
    std::size_t otherShards = 0;          // listed sources that belong to other shards
    std::vector<std::string> files;       // accepted sources, in argument order, then the manifest's
    std::vector<std::string> skipped;     // "<argument>: <why>" for every argument passed over
    std::vector<std::pair<std::string, std::string>> rejected;  // each source passed over and why
    bool tags = true;                                           // carry each source's tags into its output
    std::optional<double> limit;                                // true-peak ceiling of the limiter, dBTP
    std::optional<double> tagLevel;                             // copies' loudness relative to each source, LU
};

struct ParseResult {
    Options options;
    std::string error;   // empty when the arguments parsed
    std::string output;  // the --help or --version text: print it and exit with 0
};

// Parses argv. An unknown option, a missing or malformed value or a value out of range
// gives `error` (the caller exits with status 2). Files of other types, folders and
// duplicates go to `skipped` with the reason.
ParseResult parseOptions(int argc, const char* const* argv);

// The render settings the engine reads, from parsed options.
class OptionSettings : public engine::RenderSettings {
public:
    explicit OptionSettings(const Options& options) : o_(options) { }
    bool insertWatermark() const override { return !o_.noWatermark; }
    int insertAt() const override { return o_.at < 0 ? 0 : o_.at; }
    bool repeat() const override { return !o_.once; }
    int repeatInterval() const override { return o_.every; }
    bool keepLength() const override { return o_.keepLength; }
    int volume() const override { return o_.volume; }
    int pan() const override { return o_.pan; }
    bool randomPan() const override { return o_.randomPan; }
    std::string watermarkFile() const override { return o_.watermark; }
    engine::OutputFormat outputFormat() const override { return o_.format; }
    int channelsIndex() const override { return o_.channelsIndex; }
    std::string sampleRateText() const override { return o_.rateText; }
    std::string mp3BitrateText() const override { return o_.mp3Text; }
    std::string oggQualityText() const override { return o_.oggText; }
    std::string suffix() const override { return o_.suffix; }
    bool sameDirectory() const override { return !o_.outputDir.has_value(); }
    std::string outputDirectory() const override { return o_.outputDir.value_or(""); }
    bool folderPerFile() const override { return o_.folderPerFile; }
    bool merge() const override { return o_.mergeGap.has_value(); }
    int mergeGap() const override { return o_.mergeGap.value_or(1); }
    bool copyTags() const override { return o_.tags; }
    std::optional<double> limitCeiling() const override { return o_.limit; }
    std::optional<double> tagLevel() const override { return o_.tagLevel; }

private:
    const Options& o_;
};

}  // namespace cli
