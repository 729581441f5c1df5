// The render settings copied at one moment, so worker threads read fixed values while
// the window that holds the live controls goes on with its own work.
#pragma once

#include "engine/render_settings.h"

namespace engine {

// Holds a plain copy of the render settings behind the same interface as the live ones, so code
// that takes a RenderSettings reads it unchanged. The constructor pulls the values through the
// source's getters and keeps no reference to that source afterwards. The overrides only hand back
// stored fields and write nothing, so several threads may read one snapshot at once without a
// lock. A later change in the source shows only in a new snapshot.
class SettingsSnapshot final : public RenderSettings {
public:
    // Calls the getters one after another, not as one atomic step, so the source must not change
    // until the constructor returns, or the values may not belong together.
    explicit SettingsSnapshot(const RenderSettings& from)
        : insertWatermark_(from.insertWatermark()), insertAt_(from.insertAt()), repeat_(from.repeat()),
          repeatInterval_(from.repeatInterval()), keepLength_(from.keepLength()), volume_(from.volume()),
          pan_(from.pan()), randomPan_(from.randomPan()), watermarkFile_(from.watermarkFile()),
          outputFormat_(from.outputFormat()), channelsIndex_(from.channelsIndex()),
          sampleRateText_(from.sampleRateText()), mp3BitrateText_(from.mp3BitrateText()),
          oggQualityText_(from.oggQualityText()), suffix_(from.suffix()), sameDirectory_(from.sameDirectory()),
          outputDirectory_(from.outputDirectory()), folderPerFile_(from.folderPerFile()), merge_(from.merge()),
          mergeGap_(from.mergeGap()) { }

    bool insertWatermark() const override { return insertWatermark_; }
    int insertAt() const override { return insertAt_; }
    bool repeat() const override { return repeat_; }
    int repeatInterval() const override { return repeatInterval_; }
    bool keepLength() const override { return keepLength_; }
    int volume() const override { return volume_; }
    int pan() const override { return pan_; }
    bool randomPan() const override { return randomPan_; }
    // Returns a new string on each call, so a caller may keep or alter it without touching the
    // snapshot.
    std::string watermarkFile() const override { return watermarkFile_; }
    OutputFormat outputFormat() const override { return outputFormat_; }
    int channelsIndex() const override { return channelsIndex_; }
    std::string sampleRateText() const override { return sampleRateText_; }
    std::string mp3BitrateText() const override { return mp3BitrateText_; }
    std::string oggQualityText() const override { return oggQualityText_; }
    std::string suffix() const override { return suffix_; }
    bool sameDirectory() const override { return sameDirectory_; }
    std::string outputDirectory() const override { return outputDirectory_; }
    bool folderPerFile() const override { return folderPerFile_; }
    bool merge() const override { return merge_; }
    int mergeGap() const override { return mergeGap_; }

private:
    // Declared in the order of the constructor's initializer list, since members are initialized
    // in declaration order.
    bool insertWatermark_;
    int insertAt_;
    bool repeat_;
    int repeatInterval_;
    bool keepLength_;
    int volume_;
    int pan_;
    bool randomPan_;
    std::string watermarkFile_;
    OutputFormat outputFormat_;
    int channelsIndex_;
    std::string sampleRateText_;
    std::string mp3BitrateText_;
    std::string oggQualityText_;
    std::string suffix_;
    bool sameDirectory_;
    std::string outputDirectory_;
    bool folderPerFile_;
    bool merge_;
    int mergeGap_;
};

}  // namespace engine
