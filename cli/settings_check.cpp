// SPDX-License-Identifier: GPL-3.0-or-later
// The checks before a run, their messages on standard error.
#include "cli/settings_check.h"

namespace cli {

namespace {

class CheckFeedback final : public engine::RenderFeedback {
public:
    explicit CheckFeedback(Console& console) : console_(console) { }
    void message(const std::string& text) override { console_.error(text); }
    void errorBox(const std::string& text, int errorCode) override {
        console_.error(engine::errorBoxText(text, errorCode));
    }
    void destination(const std::string&) override { }
    void fileProgress(int) override { }
    void processEvents() override { }

private:
    Console& console_;
};

}  // namespace

engine::RunCheck checkSettings(Options& options, Console& console) {
    CheckFeedback feedback(console);
    engine::FileRender checker(options.settings, feedback);
    // A shard may rightly hold none of the listed sources.
    const int count = options.files.empty() && options.otherShards > 0 ? 1 : static_cast<int>(options.files.size());
    const engine::RunCheck check
        = engine::checkRunSettings(checker, feedback, count, count, engine::CheckRules::commandLine);
    if (check.suffixDefaulted) options.settings.suffix = engine::defaultSuffix;
    return check;
}

}  // namespace cli
