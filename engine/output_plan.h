// SPDX-License-Identifier: GPL-3.0-or-later
// The plan before a run: every file it will create or replace (each output, each source
// copy of the folder-per-source layout) checked against every file it reads (the sources,
// the watermark, a manifest, a preset) and against every other planned file. A source
// whose files would replace one of those is passed over, and so, with skip-existing, is
// one whose output exists.
#pragma once

#include "engine/render_settings.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace engine {

enum class SkipReason {
    outputExists,    // skip-existing: the output is there from an earlier run
    outputIsSource,  // the output would replace a source of this run
    outputIsRead,    // the output would replace another file the run reads (the watermark, ...)
    outputTaken,     // an earlier source of the list writes the same file
    folderIsLink,    // its folder of the folder-per-source layout is a symbolic link
    earlierOutput,   // it is where another source of the list writes: that source's earlier output
};

struct SkippedSource {
    std::size_t source = 0;  // index into the run's sources
    std::string output;
    SkipReason reason = SkipReason::outputExists;
    // outputTaken, earlierOutput: the source whose file it is; outputIsRead: index into otherReads
    std::size_t other = 0;
};

struct OutputPlan {
    std::vector<std::size_t> toRender;   // source indices, in list order
    std::vector<SkippedSource> skipped;  // in list order
};

// What a run reads and writes, one entry of `outputs` and of `copies` per source.
struct RunFiles {
    std::vector<std::string> sources;
    std::vector<std::string> outputs;
    std::vector<std::string> copies {};      // folder per source: each source's copy there; else empty
    std::vector<std::string> otherReads {};  // the watermark first, then a manifest, a preset: never written
};

// The files of a run of `sources` with `settings` (not in merge mode), which also reads
// the watermark and `otherReads`. Touches nothing.
RunFiles runFilesOf(const RenderSettings& settings, const std::vector<std::string>& sources,
                    const std::vector<std::string>& otherReads);

// Plans the run of `files`. A source listed at the very place another source's output or
// source copy goes, spelt as it (a rendered folder dropped again), is that source's
// product from an earlier run: it is passed over, and the other source renders. Paths are compared as a PathSet does (same file by device and
// inode, same folder entry, case-folded in folders that fold case), so links, other
// spellings and case-insensitive folders are caught.
OutputPlan planOutputs(const RunFiles& files, bool skipExisting);

// The file of `files` that is read (a source or another file read) and that `path` would
// replace; nothing when `path` is none of them.
std::optional<std::string> readFileAt(const RunFiles& files, const std::string& path);
// The output or source copy of `files` at `path`; nothing when `path` is none of them.
std::optional<std::string> plannedFileAt(const RunFiles& files, const std::string& path);

// "<output> exists", "its output <output> is a source of this run", ...: why `skipped`
// was passed over, for the run of `files`.
std::string skipReasonText(const SkippedSource& skipped, const RunFiles& files);

}  // namespace engine
