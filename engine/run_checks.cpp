// The checks before a run and the clean-up after one.
#include "engine/run_checks.h"

#include "engine/setting_lists.h"

#include <filesystem>

namespace engine {

namespace fs = std::filesystem;

RunCheck checkRunSettings(Engine& engine, const RenderSettings& settings, RenderFeedback& feedback, int rowCount,
                          int checkedCount) {
    RunCheck check;
    if (!engine.loadWatermarkFile(settings.watermarkFile())) return check;
    if (settings.suffix().empty()) {
        feedback.message(emptySuffixMessage);
        check.suffixDefaulted = true;
    }
    if (!settings.sameDirectory()) {
        const std::string dir = settings.outputDirectory();
        if (dir.empty()) {
            feedback.message("Please choose output directory");
            return check;
        }
        std::error_code ec;
        if (!fs::is_directory(dir, ec)) {
            if (!fs::create_directory(dir, ec)) {
                feedback.message("Output directory " + dir + " does not exist");
                return check;
            }
            check.outputDirCreated = true;
        }
    }
    if (rowCount < 1) {
        feedback.message("No files in the list");
        return check;
    }
    if (checkedCount < 1) {
        feedback.message("No files selected for processing");
        return check;
    }
    check.ok = true;
    return check;
}

void removeCreated(const std::vector<std::string>& files, const std::vector<std::string>& dirs,
                   const std::function<void(int left)>& deleted) {
    int left = static_cast<int>(files.size());
    std::error_code ec;
    for (const std::string& file : files) {
        // Only files: a path recorded twice, or never made, is passed over.
        if (!fs::is_regular_file(fs::symlink_status(file, ec)) && !fs::is_symlink(fs::symlink_status(file, ec)))
            continue;
        fs::remove(file, ec);
        --left;
        if (deleted) deleted(left);
    }
    for (const std::string& dir : dirs)
        if (fs::is_directory(dir, ec) && fs::is_empty(dir, ec)) fs::remove(dir, ec);
}

}  // namespace engine
