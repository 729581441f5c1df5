// SPDX-License-Identifier: GPL-3.0-or-later
// The progress of a run on several workers, summed over the workers.
#include "batch/run_progress.h"

#include "engine/render_context.h"

#include <algorithm>

namespace batch {

void RunProgress::start(const std::vector<std::string>& sources, const std::vector<double>& lengths, int workers) {
    const std::lock_guard lock(mutex_);
    const auto slots = static_cast<std::size_t>(std::max(1, workers));
    positions_ = std::make_unique<Position[]>(slots);
    slots_.assign(slots, {});
    lengths_.assign(sources.size(), 0);
    indexOf_.clear();
    total_ = 0;
    for (std::size_t i = 0; i < sources.size(); ++i) {
        lengths_[i] = i < lengths.size() ? std::max(0.0, lengths[i]) : 0;
        total_ += lengths_[i];
        indexOf_.emplace(sources[i], i);  // a path listed twice renders once, as the first
    }
    finishedSeconds_ = 0;
    finished_ = 0;
    count_ = 0;
    begun_ = 0;
}

void RunProgress::skipped(std::size_t source) {
    const std::lock_guard lock(mutex_);
    if (source < lengths_.size()) total_ -= lengths_[source];
}

void RunProgress::begun(int slot, int count, const std::string& source) {
    const std::lock_guard lock(mutex_);
    const auto at = static_cast<std::size_t>(slot);
    if (at >= slots_.size()) return;
    const auto index = indexOf_.find(source);
    slots_[at] = {.active = true,
                  .source = index == indexOf_.end() ? lengths_.size() : index->second,
                  .path = source,
                  .destination = {},
                  .order = ++begun_};
    positions_[at].done.store(0);
    positions_[at].length.store(-1);
    count_ = count;
}

void RunProgress::destination(int slot, const std::string& path) {
    const std::lock_guard lock(mutex_);
    if (static_cast<std::size_t>(slot) < slots_.size()) slots_[static_cast<std::size_t>(slot)].destination = path;
}

void RunProgress::position(int slot, double done, double length) {
    // The workers were all given a slot when the run started: no lock is needed to find it.
    Position& position = positions_[static_cast<std::size_t>(slot)];
    position.length.store(length, std::memory_order_relaxed);
    position.done.store(done, std::memory_order_relaxed);
}

void RunProgress::ended(int slot) {
    const std::lock_guard lock(mutex_);
    const auto at = static_cast<std::size_t>(slot);
    if (at >= slots_.size() || !slots_[at].active) return;
    Slot& ended = slots_[at];
    ended.active = false;
    ++finished_;
    const double length = lengthOf(ended.source, positions_[at].length.load());
    // The file's own length takes the place of the listed one for good.
    if (ended.source < lengths_.size()) {
        total_ += length - lengths_[ended.source];
        lengths_[ended.source] = length;
    }
    finishedSeconds_ += length;
}

double RunProgress::lengthOf(std::size_t source, double opened) const {
    if (opened >= 0) return opened;
    return source < lengths_.size() ? lengths_[source] : 0;
}

RunProgress::Snapshot RunProgress::snapshot() const {
    const std::lock_guard lock(mutex_);
    Snapshot shot;
    shot.finished = finished_;
    shot.count = count_;
    double total = total_;
    double done = finishedSeconds_;
    double mostLeft = -1;
    long long lastOrder = -1;
    for (std::size_t at = 0; at < slots_.size(); ++at) {
        const Slot& slot = slots_[at];
        if (!slot.active) continue;
        const double opened = positions_[at].length.load(std::memory_order_relaxed);
        const double length = lengthOf(slot.source, opened);
        if (slot.source < lengths_.size()) total += length - lengths_[slot.source];
        const double fileDone
            = opened >= 0 ? std::clamp(positions_[at].done.load(std::memory_order_relaxed), 0.0, length) : 0;
        done += fileDone;
        // Of two with as much left, the one begun later finishes later.
        const double left = length - fileDone;
        if (left > mostLeft || (left == mostLeft && slot.order > lastOrder)) {
            mostLeft = left;
            lastOrder = slot.order;
            shot.inFlight = true;
            shot.source = slot.path;
            shot.destination = slot.destination;
            shot.filePercent = opened > 0 ? engine::percentOf(fileDone, length) : 0;
        }
    }
    // Nothing known of any length: the files finished are all there is to go by.
    shot.overallPercent = total > 0 ? engine::percentOf(done, total) : engine::percentOf(finished_, count_);
    return shot;
}

}  // namespace batch
