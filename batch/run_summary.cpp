// SPDX-License-Identifier: GPL-3.0-or-later
// A run's result in the words of its summary.
#include "batch/run_summary.h"

#include "engine/output_plan.h"

#include <algorithm>
#include <filesystem>
#include <utility>

namespace batch {

namespace {

// Turns the result of a run into the text shown when it ends. Failures, skipped sources and notes
// are gathered into separate lists, most lines passing through a helper that puts the source's
// path in front, and the lists are then appended under their titles in a fixed order. Whether
// there is anything to show is decided from the finished lines, so that step has to follow the
// sections.
QString qt(const std::string& text) { return QString::fromStdString(text); }

// "<source>: <text>", or the text alone when it is about the whole run.
QString lineOf(const std::vector<std::string>& sources, std::size_t source, const std::string& text) {
    // An index past the end stands for the whole run: with 3 sources, index 3 or more gives the
    // bare text.
    if (source >= sources.size()) return qt(text);
    return qt(sources[source] + ": " + text);
}

void addSection(QStringList& lines, const QString& title, const QStringList& section) {
    // An empty list leaves no title behind, which lets the caller test the joined lines for
    // emptiness.
    if (section.isEmpty()) return;
    lines << title;
    for (const QString& line : section)
        lines << QStringLiteral("  ") + line;
}

}  // namespace

RunSummary summaryOf(const engine::RunResult& result, const std::vector<std::string>& sources,
                     const engine::RenderSettings& settings) {
    RunSummary summary;
    QStringList failed;
    for (const auto& [source, why] : result.failures) {
        failed << lineOf(sources, source, why);
        // Only the last path kept is compared, so failures of sources 2, 2, 5 in that order give
        // two paths. Messages about the whole run have no path to retry.
        if (source < sources.size()
            && (summary.failedSources.empty() || summary.failedSources.back() != sources[source]))
            summary.failedSources.push_back(sources[source]);
    }
    QStringList skipped;
    if (!result.skipped.empty()) {
        const engine::RunFiles files = engine::runFilesOf(settings, sources, {});
        for (const engine::SkippedSource& skip : result.skipped)
            skipped << lineOf(sources, skip.source, engine::skipReasonText(skip, files));
    }
    // The notes of each source together; a missing copy is said with its source's path.
    std::vector<std::pair<std::size_t, QString>> notes;
    for (const auto& [source, note] : result.notes)
        notes.emplace_back(source, lineOf(sources, source, note));
    for (const auto& [source, note] : result.withoutCopy)
        notes.emplace_back(source, qt(note));
    // The stable sort keeps the order of insertion within a source: notes (2, a) and (0, b) with a
    // missing copy (2, c) come out as b, a, c.
    std::stable_sort(notes.begin(), notes.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    QStringList noted;
    for (const auto& [source, note] : notes)
        noted << note;

    if (settings.merge) {
        summary.counts = result.merge.output.empty()
            ? QStringLiteral("Nothing merged, %1 failed").arg(result.failed)
            : QStringLiteral("Merged into %1, %2 failed").arg(qt(result.merge.output)).arg(result.failed);
    } else {
        summary.counts = QStringLiteral("%1 rendered, %2 skipped, %3 failed")
                             .arg(result.rendered.size())
                             .arg(result.skipped.size())
                             .arg(result.failed);
    }
    addSection(summary.lines, QStringLiteral("Failed:"), failed);
    addSection(summary.lines, QStringLiteral("Skipped:"), skipped);
    addSection(summary.lines, QStringLiteral("Notes:"), noted);
    // The failure count is tested as well, so a failed run without any line still gets its
    // summary.
    summary.empty = summary.lines.isEmpty() && result.failed == 0;
    if (!settings.sameDirectory)
        summary.outputFolder = settings.outputDirectory;
    else if (!sources.empty())
        summary.outputFolder = std::filesystem::path(sources.front()).parent_path().string();
    return summary;
}

}  // namespace batch
