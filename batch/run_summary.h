// SPDX-License-Identifier: GPL-3.0-or-later
// What a run says when it ends, read from its result: the counts, and one line per
// failure, skipped source and note, each naming its file.
#pragma once

#include "engine/render_run.h"

#include <QString>
#include <QStringList>

#include <string>
#include <vector>

namespace batch {

struct RunSummary {
    QString counts;  // "3 rendered, 1 skipped, 6 failed"
    QStringList lines;
    std::vector<std::string> failedSources;  // in list order, for a second try
    std::string outputFolder;                // where the outputs went (the first source's folder for "same folder")
    // Nothing failed, was skipped or noted: the run ends without a summary.
    bool empty = true;
};

// The summary of `result`, the run of `sources` with `settings`.
RunSummary summaryOf(const engine::RunResult& result, const std::vector<std::string>& sources,
                     const engine::RenderSettings& settings);

}  // namespace batch
