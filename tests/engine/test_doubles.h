// SPDX-License-Identifier: GPL-3.0-or-later
// The engine's feedback, recorded for tests.
#pragma once

#include "engine/render_feedback.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace enginetest {

// Records everything the engine says; `onBlock` runs at each processEvents, `onMessage`
// after each message is recorded.
struct RecordingFeedback : engine::RenderFeedback {
    std::vector<std::string> messages;
    std::vector<std::pair<std::string, int>> errorBoxes;
    std::vector<std::string> destinations;
    std::vector<int> progress;
    std::vector<std::string> outputErrors;
    std::vector<std::string> outputErrorReasons;
    int blocks = 0;
    int mergesBegun = 0;
    std::vector<std::pair<int, int>> estimates;  // the merge's file estimate: index, bar when it moved
    std::function<void()> onBlock;
    std::function<void()> onMessage;

    void message(const std::string& text) override {
        messages.push_back(text);
        if (onMessage) onMessage();
    }
    void errorBox(const std::string& text, int code) override { errorBoxes.emplace_back(text, code); }
    void destination(const std::string& path) override { destinations.push_back(path); }
    void fileProgress(int percent) override { progress.push_back(percent); }
    void processEvents() override {
        ++blocks;
        if (onBlock) onBlock();
    }
    void outputError(const std::string& path, const std::string& reason) override {
        outputErrors.push_back(path);
        outputErrorReasons.push_back(reason);
    }
    void mergeBegun() override { ++mergesBegun; }
    void mergeEstimate(int index, int, const std::string&, const std::string&) override {
        estimates.emplace_back(index, progress.empty() ? -1 : progress.back());
    }
};

}  // namespace enginetest
