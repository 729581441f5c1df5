// Where outputs go: beside the source, in the output folder, or in a folder per source
// (which is then made, with a copy of the source, and recorded as made).
#pragma once

#include "engine/render_context.h"

#include <string>

namespace engine {

// The file extension of an output format, without the dot: "wav", "mp3", "ogg", "aiff".
std::string extensionOf(OutputFormat format);

class OutputNaming {
public:
    explicit OutputNaming(RenderContext& context) : context_(context) { }

    // The output path for source `path` with extension `ext`; in the folder-per-source
    // layout also makes the folder and the source copy and records them in the context
    // (a folder or copy that cannot be made is left to the render to report).
    std::string outputFile(const std::string& path, const std::string& ext);
    // The same path without touching the disk or the records.
    std::string outputName(const std::string& path, const std::string& ext) const;
    // The extension of the current output format ("wav" in merge mode).
    std::string outputExtension() const;
    // The format a render writes: the output format, or WAV for a merge's intermediates.
    OutputFormat renderFormat() const;

private:
    RenderContext& context_;
};

}  // namespace engine
