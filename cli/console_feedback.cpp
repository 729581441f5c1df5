// SPDX-License-Identifier: GPL-3.0-or-later
// The runner's reports on the command line: console lines, report lines, cancel on a signal.
#include "cli/console_feedback.h"

#include <algorithm>

namespace cli {

// Translates a run's callbacks into console lines and, if there is a report, its entries.
// fileBegun resets the worker's slot, errorBox and message fill it, and fileEnded reads it to
// build the reason and the elapsed time. The openErrors choice decides whether a failed open is
// printed by errorBox or by fileEnded; the report entry is made either way. setRunner has to be
// called before a signal can cancel anything.
ConsoleFeedback::ConsoleFeedback(Console& console, Report* report, int workers, const std::atomic<int>& interrupt,
                                 OpenErrors openErrors)
    : console_(console), report_(report), slots_(static_cast<std::size_t>(std::max(1, workers))), interrupt_(interrupt),
      openErrors_(openErrors) { }

void ConsoleFeedback::sourceSkipped(const std::string& source, const engine::SkippedSource& skipped,
                                    const std::string& reason) {
    const bool exists = skipped.reason == engine::SkipReason::outputExists;
    // Both cases are notes, so quiet hides them, but only an existing output gets the fixed
    // wording in the report.
    if (exists || skipped.reason == engine::SkipReason::earlierOutput)
        console_.note("skipped " + source + ": " + reason);
    else
        console_.error("skipped " + source + ": " + reason);
    if (report_) report_->add(skippedEntry(source, skipped.output, exists ? "output exists" : reason));
}

void ConsoleFeedback::fileBegun(int slot, int, int count, const std::string& source) {
    // Only the first file of the run sets the console's total and clock; another begin would reset
    // the ended count.
    std::call_once(begun_, [&] { console_.begin(count); });
    slots_[slot] = {};
    slots_[slot].started = std::chrono::steady_clock::now();
    console_.fileStarted(slot, source);
}

void ConsoleFeedback::fileEnded(int slot, const std::string& source, engine::RenderOutcome outcome,
                                const engine::FileRender& render) {
    console_.fileEnded(slot);
    Slot& state = slots_[slot];
    const auto& box = state.errorBox;
    std::string reason = state.lastMessage;
    if (outcome == engine::RenderOutcome::sourceFailed) {
        const auto code = static_cast<audio::ErrorCode>(box ? box->second : 0);
        // Uses the text errorBox saved when the open failed, since asking again now could give the
        // reason of some later call. Without a box, the text for code 0 stands in.
        const std::string why = box ? state.openFailure : engine::audioErrorText(code);
        reason = "cannot open: " + why;
        // With atOnce, errorBox has already printed a box that names its source, so only the
        // report's reason is set here.
        if (openErrors_ == OpenErrors::atFileEnd)
            console_.error("cannot open " + source + ": " + why + " (" + (box ? box->first : "") + " error code "
                           + std::to_string(box ? box->second : 0) + ")");
    } else if (outcome == engine::RenderOutcome::rendered) {
        reason.clear();
        // Printed as an error so that quiet does not hide it, although the file counts as rendered
        // and its reason stays empty.
        if (const std::string note = render.noCopyNote(source); !note.empty()) console_.error(note);
    } else if (outcome == engine::RenderOutcome::cancelled) {
        reason = "interrupted";
    }
    if (report_)
        report_->add(outcomeEntry(source, render.naming().outputName(source, render.naming().outputExtension()),
                                  outcome, render, std::move(reason),
                                  std::chrono::steady_clock::now() - state.started));
}

void ConsoleFeedback::errorBox(int slot, const std::string& source, const std::string& text, int errorCode) {
    // Said right after the call that failed, so the library still has its reason.
    std::string why = engine::openFailureText();
    // A box of the merge's own opens has no source here: the merge names each when it ends.
    if (openErrors_ == OpenErrors::atOnce && !source.empty())
        console_.error(source + ": " + text + " (error code " + std::to_string(errorCode) + ": " + why + ")");
    slots_[slot].errorBox.emplace(text, errorCode);
    // Moved last, because the console line above still needs the text.
    slots_[slot].openFailure = std::move(why);
}

void ConsoleFeedback::message(int slot, const std::string& text) {
    slots_[slot].lastMessage = text;
    console_.error(text);
}

// Passing through message() also stores the text as the slot's last message, which fileEnded takes
// as the reason.
void ConsoleFeedback::outputError(int slot, const std::string& path, const std::string& reason) {
    message(slot, engine::cannotWriteText(path, reason));
}

// The console's hook comes before the check, so a signal stored during it cancels at this block;
// until setRunner is called, a signal is left alone here.
void ConsoleFeedback::block(int) {
    console_.block();
    if (interrupt_.load() != 0 && runner_) runner_->cancel();
}

}  // namespace cli
