// SPDX-License-Identifier: GPL-3.0-or-later
// Presets and settings files read into the render settings value, as the command line
// reads them: every key into its field, nothing outside what the window's control takes.
#include "engine/stored_settings_reader.h"
#include "settings/text_file.h"

#include "every_setting.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using namespace engine;
using enginetest::changedSettings;
using enginetest::SettingChange;
namespace fs = std::filesystem;

void writePreset(const fs::path& path, const std::vector<std::string>& lines) {
    std::ofstream(path, std::ios::binary) << settings::encodeLines(lines);
}

// Each row changes a field that no other row changes, and there is a row for every
// field: the round trips then cover every setting.
TEST(EverySetting, EveryFieldHasARow) {
    const std::vector<SettingChange> rows = enginetest::settingChanges("/wm.wav", "/out");
    EXPECT_EQ(rows.size(), renderSettingsFieldCount);
    const RenderSettings all = changedSettings(rows);
    for (const SettingChange& r : rows) {
        RenderSettings withoutThis = all;
        r.reset(withoutThis);
        EXPECT_NE(withoutThis, all) << r.key << " changes nothing";
        RenderSettings onlyThis;
        r.change(onlyThis);
        EXPECT_NE(onlyThis, RenderSettings {}) << r.key << " changes nothing";
    }
}

TEST(StoredSettingsReader, APresetWithEveryKeyGivesEverySetting) {
    testing_support::TempDir dir;
    const std::vector<SettingChange> rows = enginetest::settingChanges("/tags/tag.wav", "/out");
    writePreset(dir / "p.wp", enginetest::presetLines(rows));
    const StoredSettingsRead read = readStoredSettings(dir / "p.wp");
    EXPECT_TRUE(read.report.skipped.empty());
    EXPECT_EQ(read.settings, changedSettings(rows));
    for (const SettingChange& r : rows)
        EXPECT_TRUE(read.wasSet(r.key)) << r.key;
}

TEST(StoredSettingsReader, APresetSetsNoValueOutsideWhatTheControlTakes) {
    testing_support::TempDir dir;
    writePreset(dir / "p.wp",
                {
                    "[form1]",
                    "COMBOBOX4.TEXT=/tags/tag.wav",
                    "spinedit1.value=-5",
                    "spinedit2.value=99999",
                    "trackbar2.position=-11",
                    "combobox2.itemindex=7",
                    "radiogroup1.itemindex=3",
                    "checkbox2.checked=false",
                    "checkbox3.checked=TRUE",
                    "Label3.Caption=x",
                    "combobox1.text=mono",
                });
    const StoredSettingsRead read = readStoredSettings(dir / "p.wp");
    const RenderSettings& values = read.settings;
    EXPECT_EQ(values.watermarkFile, "/tags/tag.wav");
    EXPECT_EQ(values.insertAt, 0);
    EXPECT_EQ(values.repeatInterval, 3600);
    EXPECT_EQ(values.pan, -10);
    EXPECT_EQ(values.sampleRateText, "44100 hz");  // there is no eighth rate
    EXPECT_EQ(values.outputFormat, OutputFormat::aiff);
    EXPECT_FALSE(values.sameDirectory);
    EXPECT_TRUE(values.keepLength);
    EXPECT_TRUE(read.wasSet("ComboBox4.Text"));
    EXPECT_FALSE(read.wasSet("combobox2.itemindex"));
    std::vector<std::string> skipped;
    for (const settings::SkippedKey& key : read.report.skipped)
        skipped.push_back(key.key);
    EXPECT_EQ(skipped, (std::vector<std::string> {"combobox2.itemindex", "Label3.Caption", "combobox1.text"}));
}

}  // namespace
