// The stored settings as plain values, for a program without a window that reads a
// preset or settings file: the same keys and the same ranges as the window's controls.
#pragma once

#include "settings/property_store.h"
#include "engine/setting_lists.h"
#include "settings/stored_settings.h"

#include <filesystem>
#include <optional>
#include <set>
#include <string>

namespace engine {

// Every value starts as at the window's first start.
struct StoredValues {
    std::string watermarkFile;
    std::string outputDirectory;
    std::string suffix {defaultSuffix};
    int insertAt = 1;
    int repeatInterval = 3;
    int mergeGap = 1;
    int volume = 100;
    int pan = 0;
    bool sameDirectory = true;
    bool randomPan = false;
    bool insertWatermark = true;
    bool repeat = true;
    int channelsIndex = defaultChannelIndex;
    int sampleRateIndex = defaultSampleRateIndex;
    int oggQualityIndex = defaultOggQualityIndex;
    int mp3BitrateIndex = defaultMp3BitrateIndex;
    int outputFormatIndex = 0;
    // Not stored by the window, but applied from a file that has them.
    bool keepLength = false;     // "CheckBox3.Checked"
    bool folderPerFile = false;  // "CheckBox5.Checked"
    bool merge = false;          // "CheckBox1.Checked"
    // The command line's own keys (see stored_settings.h).
    bool tags = true;
    std::optional<double> limitCeiling;
    std::optional<double> tagLevel;

    std::set<std::string> setKeys;  // the keys a load set, lower case ("spinedit2.value")
    bool wasSet(std::string_view key) const;
};

// Reads section "Form1" of the file at `path` into `values`: each key sets its value as
// the window's control would take it (numbers held in the control's range, negative
// insertion times raised to 0, item indexes only within the list), and the command
// line's keys within their ranges. Everything else is skipped and reported.
settings::LoadReport loadStoredValues(const std::filesystem::path& path, StoredValues& values);

}  // namespace engine
