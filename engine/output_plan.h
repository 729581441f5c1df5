// Which sources of a run are rendered and which are passed over before any render:
// an output is never written over a source of the same run, nor over another source's
// output, and with skip-existing never over any file.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace engine {

enum class SkipReason {
    outputExists,    // skip-existing: the output is there from an earlier run
    outputIsSource,  // the output would replace a source of this run
    outputTaken,     // an earlier source of the list has the same output
};

struct SkippedSource {
    std::size_t source = 0;  // index into the run's sources
    std::string output;
    SkipReason reason = SkipReason::outputExists;
    std::size_t other = 0;  // outputTaken: the source whose output it is
};

struct OutputPlan {
    std::vector<std::size_t> toRender;   // source indices, in list order
    std::vector<SkippedSource> skipped;  // in list order
};

// Plans the run of `sources` whose outputs are `outputs` (same order). A file counts as
// a source by device and inode, so links and other spellings of a path are caught;
// outputs are compared after resolving links in their folders.
OutputPlan planOutputs(const std::vector<std::string>& sources, const std::vector<std::string>& outputs,
                       bool skipExisting);

// "<output> exists", "its output <output> is a source of this run", ...: why `skipped`
// was passed over, for `sources` of the same plan.
std::string skipReasonText(const SkippedSource& skipped, const std::vector<std::string>& sources);

}  // namespace engine
