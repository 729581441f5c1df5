// SPDX-License-Identifier: GPL-3.0-or-later
// What the command line tells its user on standard error: messages, a progress bar
// when that is a terminal, the summary, each with its control bytes escaped
// (terminalText). Safe to call from every render thread.
#pragma once

#include <chrono>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

namespace cli {

class Console {
public:
    // `bar`: draw a progress bar (standard error is a terminal and not quiet).
    Console(std::FILE* out, bool quiet, bool bar);
    virtual ~Console() = default;

    // A line the user must see (errors, skipped arguments), also when quiet.
    void error(const std::string& line);
    // A line that --quiet silences (the summary, the list of kept outputs).
    void note(const std::string& line);

    // The batch holds `total` files.
    void begin(int total);
    // Slot `slot` starts `source`; its progress is 0.
    void fileStarted(int slot, const std::string& source);
    // Slot `slot` is at `percent` of its file.
    void fileProgress(int slot, int percent);
    // Slot `slot` has ended its file, rendered or not.
    void fileEnded(int slot);
    // Called after every audio block of every render; a place for tests to act.
    virtual void block() { }

private:
    void drawLocked();
    void clearLocked();

    std::FILE* out_;
    bool quiet_;
    bool bar_;
    std::mutex mutex_;
    int total_ = 0;
    int ended_ = 0;
    std::vector<int> percent_;  // per slot, -1 when idle
    std::string current_;
    std::chrono::steady_clock::time_point started_ {};
    std::chrono::steady_clock::time_point drawn_ {};
    bool shown_ = false;
};

}  // namespace cli
