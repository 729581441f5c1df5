// Test doubles of the engine's two interfaces: settings as plain values, feedback recorded.
#pragma once

#include "engine/render_feedback.h"
#include "engine/render_settings.h"
#include "engine/setting_lists.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace enginetest {

// Every setting a plain field, with the window's defaults.
struct PlainSettings : engine::RenderSettings {
    bool insertWatermarkValue = true;
    int insertAtValue = 1;
    bool repeatValue = true;
    int repeatIntervalValue = 3;
    bool keepLengthValue = false;
    int volumeValue = 100;
    int panValue = 0;
    bool randomPanValue = false;
    std::string watermarkFileValue;
    engine::OutputFormat outputFormatValue = engine::OutputFormat::wav;
    int channelsIndexValue = 0;
    std::string sampleRateTextValue = "44100 hz";
    std::string mp3BitrateTextValue = "128 kbps";
    std::string oggQualityTextValue = "3 (default quality)";
    std::string suffixValue {engine::defaultSuffix};
    bool sameDirectoryValue = true;
    std::string outputDirectoryValue;
    bool folderPerFileValue = false;
    bool mergeValue = false;
    int mergeGapValue = 1;
    bool copyTagsValue = true;
    std::optional<double> limitValue;
    std::optional<double> tagLevelValue;

    bool insertWatermark() const override { return insertWatermarkValue; }
    int insertAt() const override { return insertAtValue; }
    bool repeat() const override { return repeatValue; }
    int repeatInterval() const override { return repeatIntervalValue; }
    bool keepLength() const override { return keepLengthValue; }
    int volume() const override { return volumeValue; }
    int pan() const override { return panValue; }
    bool randomPan() const override { return randomPanValue; }
    std::string watermarkFile() const override { return watermarkFileValue; }
    engine::OutputFormat outputFormat() const override { return outputFormatValue; }
    int channelsIndex() const override { return channelsIndexValue; }
    std::string sampleRateText() const override { return sampleRateTextValue; }
    std::string mp3BitrateText() const override { return mp3BitrateTextValue; }
    std::string oggQualityText() const override { return oggQualityTextValue; }
    std::string suffix() const override { return suffixValue; }
    bool sameDirectory() const override { return sameDirectoryValue; }
    std::string outputDirectory() const override { return outputDirectoryValue; }
    bool folderPerFile() const override { return folderPerFileValue; }
    bool merge() const override { return mergeValue; }
    int mergeGap() const override { return mergeGapValue; }
    bool copyTags() const override { return copyTagsValue; }
    std::optional<double> limitCeiling() const override { return limitValue; }
    std::optional<double> tagLevel() const override { return tagLevelValue; }
};

// Records everything the engine says; `onBlock` runs at each processEvents.
struct RecordingFeedback : engine::RenderFeedback {
    std::vector<std::string> messages;
    std::vector<std::pair<std::string, int>> errorBoxes;
    std::vector<std::string> destinations;
    std::vector<int> progress;
    std::vector<std::string> outputErrors;
    std::vector<std::string> outputErrorReasons;
    int blocks = 0;
    int mergesBegun = 0;
    std::vector<std::pair<int, int>> estimates;  // the merge's file estimate: index, bar when it moved
    std::function<void()> onBlock;

    void message(const std::string& text) override { messages.push_back(text); }
    void errorBox(const std::string& text, int code) override { errorBoxes.emplace_back(text, code); }
    void destination(const std::string& path) override { destinations.push_back(path); }
    void fileProgress(int percent) override { progress.push_back(percent); }
    void processEvents() override {
        ++blocks;
        if (onBlock) onBlock();
    }
    void outputError(const std::string& path, const std::string& reason) override {
        outputErrors.push_back(path);
        outputErrorReasons.push_back(reason);
    }
    void mergeBegun() override { ++mergesBegun; }
    void mergeEstimate(int index, int, const std::string&, const std::string&) override {
        estimates.emplace_back(index, progress.empty() ? -1 : progress.back());
    }
};

}  // namespace enginetest
