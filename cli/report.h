// SPDX-License-Identifier: GPL-3.0-or-later
// The run's report: JSON Lines, one object per source as it ends, flushed at once so the
// report of a killed run is true up to its last line, then one summary object.
#pragma once

#include "engine/file_render.h"
#include "engine/output_plan.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace cli {

struct ReportEntry {
    std::string source;
    std::string output;  // empty when there is none
    std::string status;  // "rendered", "skipped", "failed" or "cancelled"
    std::string reason;  // why it was not rendered; empty when it was
    std::string note;    // what a rendered output lacks (no watermark copy fitted); empty when nothing
    std::optional<double> sourceSeconds;
    std::optional<std::size_t> copiesPlaced;
    std::optional<std::uintmax_t> outputBytes;
    std::optional<long long> wallMs;
    // With --tag-level: the source's integrated loudness and the gain it gave the copies.
    std::optional<double> sourceLufs;
    std::optional<double> copyGainDb;
    std::vector<double> copyGainsDb;  // each copy's, in the order placed (with a level per copy they differ)
    // On the beat: the tempo the copies followed, and "typed", "tag" or "detected".
    std::optional<double> tempoBpm;
    std::string tempoSource;
};

// The line for a source passed over for `reason`; `output` (when given) is measured.
ReportEntry skippedEntry(const std::string& source, const std::string& output, const std::string& reason);

// The line for a source the engine took on: `output` is where it went or would have gone,
// `reason` why it did not (empty when rendered); lengths, copies and the copies' level
// (when the render measured both loudnesses) come from `render`.
ReportEntry outcomeEntry(const std::string& source, const std::string& output, engine::RenderOutcome outcome,
                         const engine::FileRender& render, std::string reason,
                         std::chrono::steady_clock::duration wall);

// Why the report cannot go to `path` in the run of `files`: "cannot write report <path>:
// it would replace <file>, ..." when that is a file the run reads or one it writes; empty
// when it can.
std::string reportConflict(const std::string& path, const engine::RunFiles& files);

class Report {
public:
    // Creates (or empties) the report at `path`; check error() before use.
    explicit Report(const std::string& path);
    ~Report();
    Report(const Report&) = delete;
    Report& operator=(const Report&) = delete;

    // "cannot write report <path>: <reason>" once opening or a write failed, else empty.
    std::string error() const;

    // Writes one source's line, its output as a path from the root like its source. Safe
    // from every render thread.
    void add(const ReportEntry& entry);
    // Writes the closing line: the count of each status and of rendered lines with a
    // note (no watermark copy), the shard, whether the run was
    // interrupted (then sources not begun have no line) and the run's wall time.
    void finish(const std::string& shard, bool interrupted);

private:
    void writeLocked(const std::string& line);

    std::string path_;
    std::FILE* file_ = nullptr;
    std::string error_;
    mutable std::mutex mutex_;
    std::size_t rendered_ = 0, skipped_ = 0, failed_ = 0, cancelled_ = 0, noCopy_ = 0;
    std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();
};

}  // namespace cli
