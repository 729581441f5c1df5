// Stored values of a preset, as the window would set its controls, mapped onto options.
#include "cli/preset.h"

#include "engine/setting_lists.h"
#include "engine/stored_values.h"

namespace cli {

std::string readPreset(const std::string& path, Options& o) {
    engine::StoredValues v;
    const settings::LoadReport report = engine::loadStoredValues(path, v);
    if (!report.fileFound) return "cannot read preset " + path + ": no such file or not readable";

    const std::string origin = "preset " + path + ": ";
    if (report.truncated) o.skipped.push_back(origin + "only its first 1 MiB was read");
    for (const settings::SkippedKey& key : report.skipped)
        o.skipped.push_back(origin + key.key + " (" + key.reason + ")");
    if (v.merge) o.mergeGap = v.mergeGap;

    if (!v.watermarkFile.empty()) o.watermark = v.watermarkFile;
    // The output directory counts only while output beside the sources is off, and a
    // folder per source only while neither that nor merging is on, as in the window.
    if (!v.sameDirectory) o.outputDir = v.outputDirectory;
    o.folderPerFile = v.folderPerFile && !v.sameDirectory && !v.merge;
    o.suffix = v.suffix;
    o.at = v.insertAt;
    o.every = v.repeatInterval;
    o.once = !v.repeat;
    o.noWatermark = !v.insertWatermark;
    o.keepLength = v.keepLength;
    o.volume = v.volume;
    o.pan = v.pan;
    o.randomPan = v.randomPan;
    o.format = static_cast<engine::OutputFormat>(v.outputFormatIndex);
    o.channelsIndex = v.channelsIndex;
    o.rateText = engine::sampleRateItems[v.sampleRateIndex];
    o.mp3Text = engine::mp3BitrateItems[v.mp3BitrateIndex];
    o.oggText = engine::oggQualityItems[v.oggQualityIndex];
    o.tags = v.tags;
    if (v.limitCeiling) o.limit = v.limitCeiling;
    if (v.tagLevel) o.tagLevel = v.tagLevel;
    return {};
}

}  // namespace cli
