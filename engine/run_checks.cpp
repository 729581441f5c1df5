// SPDX-License-Identifier: GPL-3.0-or-later
// The checks before a run and the clean-up after one.
#include "engine/run_checks.h"

#include "engine/setting_lists.h"

#include <filesystem>
#include <new>
#include <unistd.h>

namespace engine {

namespace fs = std::filesystem;

// Decides whether a render run may start with the given settings, and afterwards deletes what a
// run made. The check loads the watermark into the caller's render, then tests suffix, output
// folder and list counts in that order, and stops at the first refusal. An output folder that does
// not exist yet may be created on the way, which the result records. The clean-up works from
// recorded paths alone, files before folders, and leaves any folder that is not empty.
std::string emptySuffixMessage() {
    return "Output file suffix field can't be empty, using default: \"" + std::string(defaultSuffix) + "\"";
}

// The two rule sets differ in two ways: the command line also refuses watermarks that will not
// decode, and it creates the output folder as the last step instead of before the list counts are
// tested.
RunCheck checkRunSettings(FileRender& render, RenderFeedback& feedback, int rowCount, int checkedCount,
                          CheckRules rules) {
    // Every refusal returns this as it stands; ok is set to true only at the very end.
    RunCheck check;
    const RenderSettings& settings = render.settings();
    // Names the step under way, so that the bad_alloc handler can say whether reading or decoding
    // ran out of memory.
    const char* doing = "read";
    try {
        if (!render.watermark().loadWatermarkFile(settings.watermarkFile)) return check;
        // The first file is loaded even when no copies are to be inserted; the further ones only
        // when they are.
        if (settings.insertWatermark && !render.watermark().loadMoreWatermarkFiles()) return check;
        doing = "decode";
        if (rules == CheckRules::commandLine && settings.insertWatermark) {
            if (const std::string problem = render.watermark().watermarkDecodeProblem(); !problem.empty()) {
                feedback.message("cannot decode watermark file " + settings.watermarkFile + ": " + problem);
                return check;
            }
        }
        // Further files are held to what the first is.
        for (std::size_t i = 0;
             rules == CheckRules::commandLine && settings.insertWatermark && i < settings.moreWatermarks.size(); ++i) {
            if (const std::string problem = render.watermark().moreWatermarkDecodeProblem(i); !problem.empty()) {
                feedback.message("cannot decode watermark file " + settings.moreWatermarks[i].file + ": " + problem);
                return check;
            }
        }
    } catch (const std::bad_alloc&) {
        render.watermark().setWatermarkData(nullptr);  // what did fit goes back
        render.watermark().setMoreWatermarkData({});
        check.outOfMemory = true;
        feedback.message(std::string("not enough memory to ") + doing + " watermark file " + settings.watermarkFile);
        return check;
    }
    // An empty suffix does not stop the run. The settings are const here, so the flag tells the
    // caller that the default applies.
    if (settings.suffix.empty()) {
        feedback.message(emptySuffixMessage());
        check.suffixDefaulted = true;
    } else if (settings.suffix.find('/') != std::string::npos) {
        // A suffix is part of a file name; a "/" would send outputs into other folders.
        feedback.message("The output file suffix can't contain \"/\"");
        return check;
    }
    bool makeOutputDir = false;
    const std::string dir = settings.outputDirectory;
    // Captures by reference, so makeOutputDir must have its final value before the call. While it
    // is false, the call does nothing and succeeds.
    const auto makeMissingOutputDir = [&] {
        std::error_code ec;
        if (!makeOutputDir) return true;
        if (!fs::create_directory(dir, ec)) {
            // Another task of the same catalogue may have made it since it was looked at:
            // there it is, and it is not this run's to remove.
            std::error_code isDirError;
            // create_directory returns false with no error when the folder already exists;
            // outputDirCreated then stays unset.
            if (!ec && fs::is_directory(dir, isDirError)) return true;
            // The window keeps its own words; a script's user needs the reason too.
            const std::string why = rules == CheckRules::commandLine && ec ? ": cannot create it: " + ec.message() : "";
            feedback.message("Output directory " + dir + " does not exist" + why);
            return false;
        }
        check.outputDirCreated = true;
        return true;
    };
    if (!settings.sameDirectory) {
        if (dir.empty()) {
            feedback.message("Please choose output directory");
            return check;
        }
        std::error_code ec;
        const fs::file_status status = fs::status(dir, ec);
        if (fs::exists(status) && !fs::is_directory(status)) {
            feedback.message("Output directory " + dir + " is a file, not a folder");
            return check;
        }
        // Creating files in a folder takes both write and search permission on it.
        if (fs::is_directory(status) && ::access(dir.c_str(), W_OK | X_OK) != 0) {
            feedback.message("Output directory " + dir + " is not writable");
            return check;
        }
        makeOutputDir = !fs::exists(status);
        // Only one level is ever created, so the parent must exist already. From /home/u, "out"
        // becomes /home/u/out and /home/u is tested; for "a/b" with no "a", the run is refused.
        fs::path full = fs::absolute(dir, ec).lexically_normal();
        // Without this, the parent of "out/" would be "out" itself, which does not exist yet, and
        // the folder would be refused.
        if (!full.has_filename()) full = full.parent_path();  // "out/" names "out"
        if (makeOutputDir && !fs::is_directory(full.parent_path(), ec)) {
            feedback.message("Output directory " + dir + " does not exist");
            return check;
        }
        // The window creates the folder here, so a refusal over the list counts below can still
        // come back with outputDirCreated set.
        if (rules == CheckRules::window && !makeMissingOutputDir()) return check;
    }
    if (rowCount < 1) {
        feedback.message("No files in the list");
        return check;
    }
    if (checkedCount < 1) {
        feedback.message("No files selected for processing");
        return check;
    }
    // Created only once all else has passed, so a refused command line run leaves no new folder
    // behind.
    if (rules == CheckRules::commandLine && !makeMissingOutputDir()) return check;
    check.ok = true;
    return check;
}

void removeCreated(const std::vector<std::string>& files, const std::vector<std::string>& dirs,
                   const std::function<void(int left)>& deleted) {
    // Counts down with each path handled: three files that all exist report 2, 1, 0.
    int left = static_cast<int>(files.size());
    std::error_code ec;
    for (const std::string& file : files) {
        // Only files: a path recorded twice, or never made, is passed over.
        if (!fs::is_regular_file(fs::symlink_status(file, ec)) && !fs::is_symlink(fs::symlink_status(file, ec)))
            continue;
        // For a symbolic link this deletes the link and not its target, in line with
        // symlink_status above. Errors go into ec instead of being thrown, so the loop carries on
        // with the next path.
        fs::remove(file, ec);
        --left;
        if (deleted) deleted(left);
    }
    // Runs after the files so that their folders can be empty by now. Folders are visited in the
    // order given, so an inner one has to come before the one holding it for both to go.
    for (const std::string& dir : dirs)
        if (fs::is_directory(dir, ec) && fs::is_empty(dir, ec)) fs::remove(dir, ec);
}

}  // namespace engine
