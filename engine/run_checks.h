// SPDX-License-Identifier: GPL-3.0-or-later
// What a batch run checks before it starts, and the clean-up of what a run created.
// Shared by the window and the command line, so both fail the same way.
#pragma once

#include "engine/file_render.h"

#include <functional>
#include <string>
#include <vector>

namespace engine {

// "Output file suffix field can't be empty, using default: "_WATERMARKED"".
std::string emptySuffixMessage();

// Whose checks: the window renders without copies (after the error box) when the
// watermark is not audio, and makes a missing output folder as soon as it is checked; the
// command line, whose job is the watermark and whose scripts need a settings error to
// leave no trace, refuses a watermark without audio and makes the folder only once every
// check has passed.
enum class CheckRules { window, commandLine };

struct RunCheck {
    bool ok = false;                // the run may start
    bool suffixDefaulted = false;   // the suffix was empty: the caller sets defaultSuffix (also when !ok)
    bool outputDirCreated = false;  // the output directory was missing and has been made
    bool outOfMemory = false;       // the watermark did not fit in memory (said as "not enough memory to ...")
};

// The checks of `render`'s settings in their order, each failure shown through `feedback`
// and ending the checks: the watermark file (named, present, read into `render`'s copies; for the command line
// at least one frame of audio), the suffix (empty: reported, the run goes on; a "/" in
// it: refused), the output directory unless outputs go beside their sources (named, a
// folder, writable, or missing with a parent; then made one level deep, see CheckRules),
// some rows, some checked rows. A watermark that does not fit in memory, read or decoded,
// fails the checks with "not enough memory to read|decode watermark file <file>".
RunCheck checkRunSettings(FileRender& render, RenderFeedback& feedback, int rowCount, int checkedCount,
                          CheckRules rules = CheckRules::window);

// Deletes the files of `files` that exist, first to last, calling `deleted` with the
// count still left after each (a file that cannot be deleted counts as done), then
// removes the folders of `dirs` that exist and are empty. Nothing else is touched.
void removeCreated(const std::vector<std::string>& files, const std::vector<std::string>& dirs,
                   const std::function<void(int left)>& deleted = {});

}  // namespace engine
