// SPDX-License-Identifier: GPL-3.0-or-later
// The command line's voice during a run: the runner's reports become console lines and
// report lines, and a signal cancels the runner at the next block.
#pragma once

#include "cli/console.h"
#include "cli/report.h"

#include "engine/render_run.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace cli {

class ConsoleFeedback final : public engine::RunFeedback {
public:
    // How a source that cannot be opened is told: as "cannot open <source>: <why> (...)"
    // when its file ends (a render run), or as "<source>: <box> (error code N)" at once (a
    // merge, which always said it so).
    enum class OpenErrors { atFileEnd, atOnce };

    // Lines go to `console`, one per source to `report` when there is one; `workers` is
    // the runner's; once `interrupt` holds a signal, the runner set by setRunner is
    // cancelled at the next block.
    ConsoleFeedback(Console& console, Report* report, int workers, const std::atomic<int>& interrupt,
                    OpenErrors openErrors);
    void setRunner(engine::RenderRun& runner) { runner_ = &runner; }

    void sourceSkipped(const std::string& source, const engine::SkippedSource& skipped,
                       const std::string& reason) override;
    void fileBegun(int slot, int n, int count, const std::string& source) override;
    void fileEnded(int slot, const std::string& source, engine::RenderOutcome outcome,
                   const engine::FileRender& render) override;
    void errorBox(int slot, const std::string& source, const std::string& text, int errorCode) override;
    void message(int slot, const std::string& text) override;
    void outputError(int slot, const std::string& path, const std::string& reason) override;
    void destination(int, const std::string&) override { }
    void fileProgress(int slot, int percent) override { console_.fileProgress(slot, percent); }
    void block(int slot) override;
    void mergeBegun() override { console_.fileStarted(0, "merging"); }

private:
    // What one worker's current file has said; each slot is touched by its worker only.
    struct Slot {
        std::optional<std::pair<std::string, int>> errorBox;
        std::string openFailure;  // with errorBox: why, in the system's words when it gave them
        std::string lastMessage;
        std::chrono::steady_clock::time_point started;
    };

    Console& console_;
    Report* report_;
    std::vector<Slot> slots_;
    const std::atomic<int>& interrupt_;
    OpenErrors openErrors_;
    engine::RenderRun* runner_ = nullptr;
    std::once_flag begun_;
};

}  // namespace cli
