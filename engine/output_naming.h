// SPDX-License-Identifier: GPL-3.0-or-later
// Where outputs go: beside the source, in the output folder, or in a folder per source
// (which is then made, with a copy of the source, and recorded as made).
#pragma once

#include "engine/render_context.h"

#include <string>

namespace engine {

// The file extension of an output format, without the dot: "wav", "mp3", "ogg", "aiff".
std::string extensionOf(OutputFormat format);

// The output path for source `path` with extension `ext` under `settings`. Touches nothing.
std::string outputPathOf(const RenderSettings& settings, const std::string& path, const std::string& ext);
// Where the folder-per-source layout puts the copy of source `path`. Touches nothing.
std::string sourceCopyPathOf(const RenderSettings& settings, const std::string& path);

class OutputNaming {
public:
    explicit OutputNaming(RenderContext& context) : context_(context) { }

    // The output path for source `path` with extension `ext`; in the folder-per-source
    // layout also makes the folder and the source copy and records what it made. The
    // folder is used only when it is a real folder: a symbolic link there gives an empty
    // path after the output error is reported. A copy that cannot be made is reported and
    // left out; an existing one is kept as it is.
    std::string outputFile(const std::string& path, const std::string& ext);
    // The same path without touching the disk or the records.
    std::string outputName(const std::string& path, const std::string& ext) const;
    // The extension of the current output format ("wav" in merge mode).
    std::string outputExtension() const;
    // The format a render writes: the output format, or WAV for a merge's intermediates.
    OutputFormat renderFormat() const;

private:
    // Copies source `path` to `copy` through a temporary, so that no unfinished copy ever
    // has the final name; never replaces a file. False after reporting why.
    bool copySource(const std::string& path, const std::string& copy);

    RenderContext& context_;
};

}  // namespace engine
