// SPDX-License-Identifier: GPL-3.0-or-later
// A preset's stored settings, read as the window would set its controls, become the
// options' settings.
#include "cli/preset.h"

#include "engine/stored_settings_reader.h"
#include "settings/text_file.h"

#include <unistd.h>

namespace cli {

std::string readPreset(const std::string& path, Options& o) {
    // A FIFO would hang the read and a device never end: say so before reading.
    std::string why;
    const int file = settings::openRegularFile(path, why);
    if (file < 0) return "cannot read preset " + path + ": " + why;
    ::close(file);
    engine::StoredSettingsRead read = engine::readStoredSettings(path, o.settings);
    if (!read.report.fileFound) return "cannot read preset " + path + ": no such file or not readable";

    const std::string origin = "preset " + path + ": ";
    if (read.report.truncated) o.presetNotes.push_back(origin + "only its first 1 MiB was read");
    for (const settings::SkippedKey& key : read.report.skipped)
        o.presetNotes.push_back(origin + key.key + " (" + key.reason + ")");
    // A folder per source counts only where the window offers it, whatever the options
    // given here change afterwards.
    read.settings.folderPerFile = read.settings.usesFolderPerFile();
    o.settings = std::move(read.settings);
    return {};
}

}  // namespace cli
