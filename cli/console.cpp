// SPDX-License-Identifier: GPL-3.0-or-later
// Standard-error output of the command line and its progress bar.
#include "cli/console.h"

#include "cli/terminal_text.h"

#include <algorithm>
#include <cmath>

namespace cli {

// Shares one stream between whole-line messages and a progress line redrawn in place. Public
// methods take mutex_ before touching the shared progress state; the Locked helpers expect it to
// be held already. A message wipes the bar first, and the next draw brings it back. begin has to
// set the total before a bar can appear, and quiet turns the bar off as well as the notes.
Console::Console(std::FILE* out, bool quiet, bool bar) : out_(out), quiet_(quiet), bar_(bar && !quiet) { }

void Console::error(const std::string& line) {
    std::lock_guard lock(mutex_);
    clearLocked();
    std::fprintf(out_, "sonoglyph-cli: %s\n", terminalText(line).c_str());
    std::fflush(out_);
}

void Console::note(const std::string& line) {
    if (quiet_) return;
    std::lock_guard lock(mutex_);
    clearLocked();
    std::fprintf(out_, "%s\n", terminalText(line).c_str());
    std::fflush(out_);
}

void Console::begin(int total) {
    std::lock_guard lock(mutex_);
    total_ = total;
    ended_ = 0;
    started_ = std::chrono::steady_clock::now();
}

void Console::fileStarted(int slot, const std::string& source) {
    std::lock_guard lock(mutex_);
    // Slots appear as they are first used; the ones added in between are -1, so the bar does not
    // count them.
    if (percent_.size() <= static_cast<std::size_t>(slot)) percent_.resize(slot + 1, -1);
    percent_[slot] = 0;
    current_ = source;
    drawLocked();
}

void Console::fileProgress(int slot, int percent) {
    std::lock_guard lock(mutex_);
    if (percent_.size() <= static_cast<std::size_t>(slot)) return;
    percent_[slot] = percent;
    // A terminal redrawn at every 10000-byte block would cost more than the render.
    if (std::chrono::steady_clock::now() - drawn_ > std::chrono::milliseconds(100)) drawLocked();
}

void Console::fileEnded(int slot) {
    std::lock_guard lock(mutex_);
    // Idle before ended_ grows, or the file would count both as a part and as a whole.
    if (percent_.size() > static_cast<std::size_t>(slot)) percent_[slot] = -1;
    ++ended_;
    drawLocked();
}

void Console::clearLocked() {
    // Sent only when a bar is showing, so output without a bar gets no escape codes.
    if (shown_) std::fputs("\r\033[K", out_);
    shown_ = false;
}

void Console::drawLocked() {
    drawn_ = std::chrono::steady_clock::now();
    if (!bar_ || total_ == 0) return;
    double done = ended_;
    // With 3 files ended, slots at 50 and 25 percent and 10 files in total, done is 3.75, the
    // fraction 0.375 and the bar 9 of 24 marks.
    for (const int p : percent_)
        if (p >= 0) done += std::min(p, 100) / 100.0;
    const double fraction = std::clamp(done / total_, 0.0, 1.0);
    const double elapsed = std::chrono::duration<double>(drawn_ - started_).count();
    constexpr int width = 24;
    const int filled = static_cast<int>(fraction * width);
    std::string bar = "[" + std::string(filled, '#') + std::string(width - filled, '-') + "]";
    std::string left = "--:--";
    // Assumes the rest goes at the pace so far: 30 s at 0.375 leaves 30 * 0.625 / 0.375 = 50 s,
    // shown as 0:50. The threshold also keeps the division away from zero.
    if (fraction > 0.01) {
        const long seconds = std::lround(elapsed * (1 - fraction) / fraction);
        char text[32];
        std::snprintf(text, sizeof text, "%ld:%02ld", seconds / 60, seconds % 60);
        left = text;
    }
    // Without a slash, npos + 1 wraps to 0 and the whole name is kept.
    std::string name = terminalText(current_.substr(current_.find_last_of('/') + 1));
    if (name.size() > 40) {
        // Keeps the last 37 bytes, which with the three dots make 40; moving the cut forward can
        // only shorten that.
        std::size_t cut = name.size() - 37;
        // Not inside a character: a stray continuation byte is what the escaping took out.
        while (cut < name.size() && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80)
            ++cut;
        name = "..." + name.substr(cut);
    }
    std::fprintf(out_, "\r\033[K%s %d/%d files  %s left  %s", bar.c_str(), ended_, total_, left.c_str(), name.c_str());
    std::fflush(out_);
    shown_ = true;
}

}  // namespace cli
