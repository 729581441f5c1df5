// SPDX-License-Identifier: GPL-3.0-or-later
// The plan before a run: every file it writes against every file it reads and every
// other file it writes.
#include "engine/output_plan.h"

#include "engine/output_naming.h"
#include "engine/path_set.h"

#include <filesystem>

namespace engine {

namespace {

namespace fs = std::filesystem;

// Looks at the entry itself, not at what it leads to. An error, such as a missing path, reads as
// "not a link" instead of throwing.
bool isLink(const std::string& path) {
    std::error_code ec;
    return fs::is_symlink(fs::symlink_status(path, ec));
}

// A link that leads nowhere exists too, since its name is taken.
bool exists(const std::string& path) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
}

// Joins the lists into one set whose tags are positions in the flat `paths`: after a first list of
// two, the second list's first entry has tag 2. The answer is the path as it was listed, which may
// be spelt differently from `path`; of several matches by the same test, the earliest listed one
// is given.
std::optional<std::string> findIn(const std::vector<std::vector<std::string>>& lists, const std::string& path) {
    PathSet set;
    std::vector<const std::string*> paths;
    for (const auto& list : lists)
        for (const std::string& entry : list) {
            // The tag is taken before the push, so it equals the index the entry is about to get.
            set.add(entry, paths.size());
            paths.push_back(&entry);
        }
    if (const auto found = set.find(path)) return *paths[*found];
    return std::nullopt;
}

}  // namespace

// `outputs` and, when used, `copies` grow in step with `sources`, so that one index means the same
// source in all three; planOutputs relies on it.
RunFiles runFilesOf(const RenderSettings& settings, const std::vector<std::string>& sources,
                    const std::vector<std::string>& otherReads) {
    RunFiles files;
    files.sources = sources;
    const std::string ext = extensionOf(settings.merge ? OutputFormat::wav : settings.outputFormat);
    for (const std::string& source : sources) {
        files.outputs.push_back(outputPathOf(settings, source, ext));
        if (settings.usesFolderPerFile()) files.copies.push_back(sourceCopyPathOf(settings, source));
    }
    if (!settings.watermarkFile.empty()) files.otherReads.push_back(settings.watermarkFile);
    // Further watermarks follow the main one and precede the caller's files. The order matters
    // only in that SkippedSource::other is an index into this finished list.
    for (const ExtraWatermark& extra : settings.moreWatermarks)
        files.otherReads.push_back(extra.file);
    files.otherReads.insert(files.otherReads.end(), otherReads.begin(), otherReads.end());
    return files;
}

// Works in three passes: gather every planned entry, set apart the sources that are products of an
// earlier run, then judge each source in list order. Needs one output per source, and either no
// copies or one per source.
OutputPlan planOutputs(const RunFiles& files, bool skipExisting) {
    // By folder entry only: a source that is merely another name of a planned file (a
    // hard link) is a real source, and the checks below keep it from being replaced.
    PathSet plannedEntries;
    for (std::size_t i = 0; i < files.sources.size(); ++i) {
        plannedEntries.add(files.outputs[i], i);
        if (!files.copies.empty()) plannedEntries.add(files.copies[i], i);
    }
    // Spelt exactly as that output is: a name that differs in case, in a folder that
    // ignores case, was not written under this run's naming and stays a source.
    const auto spelledAsPlanned = [&](std::size_t source, std::size_t owner) {
        // The whole file name is compared byte by byte, since findEntry may have matched with case
        // folded.
        const fs::path name = fs::path(files.sources[source]).filename();
        return name == fs::path(files.outputs[owner]).filename()
            || (!files.copies.empty() && name == fs::path(files.copies[owner]).filename());
    };
    std::vector<std::optional<std::size_t>> earlierOutputOf(files.sources.size());
    PathSet sources;
    for (std::size_t i = 0; i < files.sources.size(); ++i) {
        const auto owner = plannedEntries.findEntry(files.sources[i]);
        // With suffix "-t" and WAV beside the source, a.wav and a-t.wav listed together give
        // a-t.wav the owner 0, so it is left out of `sources` and a.wav may replace it. A source
        // lying at its own output has itself as owner, stays in `sources`, and is later refused as
        // outputIsSource.
        if (owner && *owner != i && spelledAsPlanned(i, *owner))
            earlierOutputOf[i] = owner;
        else
            sources.add(files.sources[i], i);
    }
    PathSet otherReads;
    for (std::size_t i = 0; i < files.otherReads.size(); ++i)
        otherReads.add(files.otherReads[i], i);

    OutputPlan plan;
    PathSet planned;
    for (std::size_t i = 0; i < files.sources.size(); ++i) {
        const std::string& output = files.outputs[i];
        const bool copied = !files.copies.empty();
        // Only records the reason; each caller must follow it with `continue`, or the source would
        // be rendered as well.
        const auto skip = [&](SkipReason reason, std::size_t other = 0) {
            plan.skipped.push_back({i, output, reason, other});
        };
        // Comes before anything is added to `planned`, so a passed-over product reserves no names:
        // a-t-t.wav stays free for another source.
        if (earlierOutputOf[i]) {
            skip(SkipReason::earlierOutput, *earlierOutputOf[i]);
            continue;
        }
        // In this layout the output's parent is the per-source folder. outputFile refuses a link
        // there too, but only once the run has begun.
        if (copied && isLink(fs::path(output).parent_path())) {
            skip(SkipReason::folderIsLink);
            continue;
        }
        // `find` compares device and inode as well as the name, so an output that is a hard link
        // to a source is caught.
        if (sources.find(output)) {
            skip(SkipReason::outputIsSource);
            continue;
        }
        if (const auto read = otherReads.find(output)) {
            skip(SkipReason::outputIsRead, *read);
            continue;
        }
        // A copy is only ever made where no file is, so only other planned files matter.
        std::optional<std::size_t> owner = planned.find(output);
        // Output and copy stand or fall together: a clash of either one passes over the source.
        if (!owner && copied) owner = planned.find(files.copies[i]);
        if (owner) {
            skip(SkipReason::outputTaken, *owner);
            continue;
        }
        // Reserved before the skip-existing test, so a later source with the same output is told
        // who owns it (outputTaken) and not merely that the file exists.
        planned.add(output, i);
        if (copied) planned.add(files.copies[i], i);
        if (skipExisting && exists(output)) {
            skip(SkipReason::outputExists);
            continue;
        }
        plan.toRender.push_back(i);
    }
    return plan;
}

std::optional<std::string> readFileAt(const RunFiles& files, const std::string& path) {
    return findIn({files.sources, files.otherReads}, path);
}

std::optional<std::string> plannedFileAt(const RunFiles& files, const std::string& path) {
    return findIn({files.outputs, files.copies}, path);
}

// `files` must be the very lists the plan was made from: `other` indexes otherReads for
// outputIsRead, and sources for outputTaken and earlierOutput.
std::string skipReasonText(const SkippedSource& skipped, const RunFiles& files) {
    switch (skipped.reason) {
    case SkipReason::outputExists:
        return skipped.output + " exists";
    case SkipReason::outputIsSource:
        return "its output " + skipped.output + " is a source of this run";
    case SkipReason::outputIsRead:
        return "its output " + skipped.output + " would replace " + files.otherReads[skipped.other]
            + ", which this run reads";
    case SkipReason::outputTaken:
        return "its output " + skipped.output + " is also the output of " + files.sources[skipped.other];
    case SkipReason::earlierOutput:
        return "it is the output of " + files.sources[skipped.other] + " from an earlier run";
    case SkipReason::folderIsLink:
        return "its folder " + fs::path(skipped.output).parent_path().string() + " is a symbolic link";
    }
    // Reached only by a value outside the enum; a new reason needs its own case above.
    return {};
}

}  // namespace engine
