// SPDX-License-Identifier: GPL-3.0-or-later
// The merge: files laid end to end on one mixer with gaps of silence between them and a
// closing silence, encoded as one output named with "_MERGED".
#pragma once

#include "audio/audio.h"
#include "engine/mix_encoder.h"
#include "engine/output_naming.h"
#include "engine/render_context.h"

#include <string>
#include <utility>
#include <vector>

namespace engine {

// The name that replaces the suffix in a merged file's name.
inline constexpr const char* mergedMark = "_MERGED";

// How a merge ended and the file it made.
struct MergeOutcome {
    RenderOutcome outcome = RenderOutcome::sourceFailed;  // sourceFailed: nothing to merge
    std::string output;  // the merged file's final path, also when cut short and kept; empty when none
    // The files that could not be opened and are not in the merged file, each as the
    // source it stands for, with why; in merge order.
    std::vector<std::pair<std::string, std::string>> leftOut;
    bool outOfMemory = false;  // memory ran out: outputFailed, reported, nothing left
};

class Merger {
public:
    Merger(RenderSettings settings, RenderFeedback& feedback);
    // Frees the mixer and every stream it still holds.
    ~Merger();
    Merger(const Merger&) = delete;
    Merger& operator=(const Merger&) = delete;

    RenderContext& context() { return context_; }
    const RenderContext& context() const { return context_; }
    const MixEncoder& encoder() const { return encoder_; }

    // Lays `files` end to end on one mixer at the output rate and channels, the settings'
    // mergeGap seconds apart, with up to 3 s of silence after the last, and encodes them in the
    // output format into outputPath(names[0], justMerge). `names[i]` is the name file i goes
    // by (shown while it is merged). `justMerge`: the sources themselves are merged, and
    // the output never replaces a file (outputFailed, reported, when its name is taken).
    // Otherwise the files are intermediates, deleted after the merge, and the output
    // replaces an earlier one; `sources[i]` is then the source file i was made from (empty:
    // the files are the sources). The merged file takes the first source's album tags. A
    // file that cannot be opened gets the error box, counts as no audio of no length and is
    // listed in leftOut. A WAV or AIFF output longer than its format holds is refused
    // (outputFailed, reported) before anything is written.
    MergeOutcome mergeFiles(const std::vector<std::string>& files, const std::vector<std::string>& names,
                            bool justMerge, const std::vector<std::string>& sources = {});
    // Where the merge of files going by `firstName` first is written: "_MERGED" in place of
    // the suffix's first occurrence in `firstName` (matching case), named as an output of
    // that; for `justMerge`, "_MERGED" then also takes the place of the suffix in that
    // output's name, ignoring case ("intro.wav" gives "intro_MERGED.wav"). Touches nothing.
    std::string outputPath(const std::string& firstName, bool justMerge) const;

private:
    // The files opened and laid out on the mixer, their streams added to `streams`, and
    // the merged file encoded into result.output; see mergeFiles.
    void layOutAndEncode(const std::vector<std::string>& files, const std::vector<std::string>& names, bool justMerge,
                         const std::vector<std::string>& sources, std::vector<audio::Handle>& streams,
                         MergeOutcome& result);

    RenderContext context_;
    MixEncoder encoder_;
    audio::Handle mixer_ = 0;
};

}  // namespace engine
