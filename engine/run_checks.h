// What a batch run checks before it starts, and the clean-up of what a run created.
// Shared by the window and the command line, so both fail the same way.
#pragma once

#include "engine/engine.h"

#include <functional>
#include <string>
#include <vector>

namespace engine {

inline constexpr const char* emptySuffixMessage
    = "Output file suffix field can't be empty, using default: \"_WATERMARKED\"";

struct RunCheck {
    bool ok = false;                // the run may start
    bool suffixDefaulted = false;   // the suffix was empty: the caller sets defaultSuffix (also when !ok)
    bool outputDirCreated = false;  // the output directory was missing and has been made
};

// The checks in their order, each failure shown through `feedback` and ending the
// checks: the watermark file (named, present, read into `engine`), the suffix (empty:
// reported, the run goes on), the output directory unless outputs go beside their
// sources (named; made one level deep when missing), some rows, some checked rows.
RunCheck checkRunSettings(Engine& engine, const RenderSettings& settings, RenderFeedback& feedback, int rowCount,
                          int checkedCount);

// Deletes the files of `files` that exist, first to last, calling `deleted` with the
// count still left after each (a file that cannot be deleted counts as done), then
// removes the folders of `dirs` that exist and are empty. Nothing else is touched.
void removeCreated(const std::vector<std::string>& files, const std::vector<std::string>& dirs,
                   const std::function<void(int left)>& deleted = {});

}  // namespace engine
