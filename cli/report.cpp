// SPDX-License-Identifier: GPL-3.0-or-later
// Writing the report with a JSON library, so any path is escaped correctly.
#include "cli/report.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>

namespace cli {

namespace {

// An absent value becomes an explicit null, so each source line carries the same keys.
template <typename T> nlohmann::ordered_json valueOrNull(const std::optional<T>& value) {
    return value ? nlohmann::ordered_json(*value) : nlohmann::ordered_json(nullptr);
}

// The error_code overload keeps a missing or unreadable file from throwing; its size is then
// simply absent.
std::optional<std::uintmax_t> sizeOf(const std::string& path) {
    std::error_code ec;
    const auto bytes = std::filesystem::file_size(path, ec);
    return ec ? std::nullopt : std::optional(bytes);
}

// `path` from the root, as every source is, whatever way -o named the folder, without
// doubled separators or "." steps; ".." stays, since "link/../out" need not be "out".
std::string absolute(const std::string& path) {
    std::error_code ec;
    const std::filesystem::path full = std::filesystem::absolute(path, ec);
    if (ec) return path;
    std::filesystem::path clean;
    // From /home/u, "./out//a.wav" becomes "/home/u/out/a.wav": iterating the path already merges
    // doubled separators, and the test drops the "." step.
    for (const std::filesystem::path& step : full)
        if (step != ".") clean /= step;
    return clean.string();
}

// Hundredths of a dB are finer than any loudness meter is sure of.
double hundredths(double value) { return std::round(value * 100) / 100; }

}  // namespace

// Lengths, copies and times stay unset, so the report shows null for them and not a misleading
// zero.
ReportEntry skippedEntry(const std::string& source, const std::string& output, const std::string& reason) {
    ReportEntry entry;
    entry.source = source;
    entry.output = output;
    entry.status = "skipped";
    entry.reason = reason;
    if (!output.empty()) entry.outputBytes = sizeOf(output);
    return entry;
}

// The entry starts as "failed" and is changed only for a rendered or cancelled outcome, so any
// other outcome is reported as a failure.
ReportEntry outcomeEntry(const std::string& source, const std::string& output, engine::RenderOutcome outcome,
                         const engine::FileRender& render, std::string reason,
                         std::chrono::steady_clock::duration wall) {
    ReportEntry entry;
    entry.source = source;
    entry.output = output;
    entry.status = "failed";
    entry.reason = std::move(reason);
    entry.wallMs = std::chrono::duration_cast<std::chrono::milliseconds>(wall).count();
    // With no usable source, nothing is taken from render, and the length, copies, level and tempo
    // go out as null.
    if (outcome == engine::RenderOutcome::sourceFailed) return entry;
    const engine::WatermarkCopies& copies = render.watermark();
    entry.sourceSeconds = render.sourceLength();
    entry.copiesPlaced = copies.copies().size();
    // Both values are needed before any level is recorded. Report::add relies on this: it writes
    // the list of gains only when copyGainDb is set, and null otherwise. Rounding turns -14.237
    // into -14.24.
    if (copies.sourceLoudness() && copies.copyGainDb()) {
        entry.sourceLufs = hundredths(*copies.sourceLoudness());
        entry.copyGainDb = hundredths(*copies.copyGainDb());
        for (const double gain : copies.copyGainsDb())
            entry.copyGainsDb.push_back(hundredths(gain));
    }
    if (const auto& tempo = copies.tempo()) {
        entry.tempoBpm = hundredths(tempo->bpm);
        entry.tempoSource = engine::tempoSourceName(tempo->source);
    }
    // Only a finished output is measured. The note set here is also what Report::add counts as a
    // render without a copy.
    if (outcome == engine::RenderOutcome::rendered) {
        entry.status = "rendered";
        entry.outputBytes = sizeOf(output);
        entry.note = render.noCopyNote(source);
    } else if (outcome == engine::RenderOutcome::cancelled) {
        entry.status = "cancelled";
    }
    return entry;
}

// Files the run reads are tested first, so a path that is both read and written gets the message
// about replacing an input.
std::string reportConflict(const std::string& path, const engine::RunFiles& files) {
    if (const auto read = engine::readFileAt(files, path))
        return engine::cannotWriteText("report " + path, "it would replace " + *read + ", which this run reads");
    if (const auto planned = engine::plannedFileAt(files, path))
        return engine::cannotWriteText("report " + path, "it is also " + *planned + ", which this run writes");
    return {};
}

// Opening with "w" empties an existing file, so reportConflict has to be asked beforehand. If
// opening fails, file_ stays null and later lines are dropped by writeLocked, though add still
// counts them.
Report::Report(const std::string& path) : path_(path), file_(std::fopen(path.c_str(), "w")) {
    if (!file_) error_ = engine::cannotWriteText("report " + path, std::strerror(errno));
}

Report::~Report() {
    if (file_) std::fclose(file_);
}

// The text is returned as a copy made under the lock, since a render thread may be setting error_
// at the same moment.
std::string Report::error() const {
    std::lock_guard lock(mutex_);
    return error_;
}

// The JSON object is built before the lock is taken, so threads wait for each other only while
// counting and writing. ordered_json keeps the keys in the order listed.
void Report::add(const ReportEntry& entry) {
    const nlohmann::ordered_json line {
        {"source", entry.source},
        {"output",
         entry.output.empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(absolute(entry.output))},
        {"status", entry.status},
        {"reason", entry.reason.empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(entry.reason)},
        {"source_seconds", valueOrNull(entry.sourceSeconds)},
        {"copies_placed", valueOrNull(entry.copiesPlaced)},
        {"output_bytes", valueOrNull(entry.outputBytes)},
        {"wall_ms", valueOrNull(entry.wallMs)},
        {"source_lufs", valueOrNull(entry.sourceLufs)},
        {"copy_gain_db", valueOrNull(entry.copyGainDb)},
        {"copy_gains_db",
         entry.copyGainDb ? nlohmann::ordered_json(entry.copyGainsDb) : nlohmann::ordered_json(nullptr)},
        {"tempo_bpm", valueOrNull(entry.tempoBpm)},
        {"tempo_source",
         entry.tempoSource.empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(entry.tempoSource)},
        {"note", entry.note.empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(entry.note)},
    };
    // One lock covers the counts and the write, so lines from different threads cannot mix. The
    // status must match these strings exactly; anything else counts as cancelled.
    std::lock_guard lock(mutex_);
    if (!entry.note.empty()) ++noCopy_;
    if (entry.status == "rendered")
        ++rendered_;
    else if (entry.status == "skipped")
        ++skipped_;
    else if (entry.status == "failed")
        ++failed_;
    else
        ++cancelled_;
    // Paths are bytes; one that is not UTF-8 is written with U+FFFD in place of the bad bytes.
    writeLocked(line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
}

// Call this after the last add, since the totals are those reached so far. The wall time runs from
// the construction of the Report, not from the first source.
void Report::finish(const std::string& shard, bool interrupted) {
    std::lock_guard lock(mutex_);
    const auto wall = std::chrono::steady_clock::now() - started_;
    const nlohmann::ordered_json summary {
        {"summary",
         {
             {"rendered", rendered_},
             {"skipped", skipped_},
             {"failed", failed_},
             {"cancelled", cancelled_},
             {"no_copy", noCopy_},
             {"shard", shard},
             {"interrupted", interrupted},
             {"wall_ms", std::chrono::duration_cast<std::chrono::milliseconds>(wall).count()},
         }}};
    writeLocked(summary.dump());
}

// The caller must already hold mutex_; locking it again here would deadlock, as it is not
// recursive. After the first error nothing more is written, so error() keeps the original cause.
void Report::writeLocked(const std::string& line) {
    if (!file_ || !error_.empty()) return;
    // Output is buffered, so a full disk may show only at the flush, which is why its result is
    // checked along with the writes.
    if (std::fputs(line.c_str(), file_) < 0 || std::fputc('\n', file_) < 0 || std::fflush(file_) != 0)
        error_ = engine::cannotWriteText("report " + path_, std::strerror(errno));
}

}  // namespace cli
