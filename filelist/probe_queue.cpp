// SPDX-License-Identifier: GPL-3.0-or-later
// Chunks go to the thread pool one after the other; inside a chunk the files are
// measured in parallel and come back in order.
#include "filelist/probe_queue.h"

#include "filelist/file_probe.h"

#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>

namespace filelist {

namespace {

// Small enough that the first rows of a large drop show at once, large enough that
// the pool rarely waits between chunks.
constexpr std::size_t chunkSize = 256;

ProbedFile probe(const NewFile& file) {
    ProbedFile probed {file, probeLengthMs(file.path)};
    if (!probed.file.created.isValid()) probed.file.created = modificationTime(file.path);
    return probed;
}

}  // namespace

ProbeQueue::ProbeQueue(QObject* parent) : QObject(parent) {
    connect(&watcher_, &QFutureWatcher<ProbedFile>::finished, this, &ProbeQueue::chunkDone);
}

ProbeQueue::~ProbeQueue() {
    watcher_.disconnect(this);
    watcher_.cancel();
    watcher_.waitForFinished();
}

void ProbeQueue::enqueue(std::vector<NewFile> files) {
    std::move(files.begin(), files.end(), std::back_inserter(waiting_));
    if (!running_) startNext();
}

void ProbeQueue::discard() {
    waiting_.clear();
    dropRunning_ = running_;
}

void ProbeQueue::startNext() {
    if (waiting_.empty()) {
        emit drained();
        return;
    }
    const auto n = static_cast<std::ptrdiff_t>(std::min(chunkSize, waiting_.size()));
    std::vector<NewFile> chunk(std::make_move_iterator(waiting_.begin()),
                               std::make_move_iterator(waiting_.begin() + n));
    waiting_.erase(waiting_.begin(), waiting_.begin() + n);
    running_ = true;
    watcher_.setFuture(QtConcurrent::mapped(std::move(chunk), probe));
}

void ProbeQueue::chunkDone() {
    running_ = false;
    if (dropRunning_) {
        dropRunning_ = false;
    } else {
        const QList<ProbedFile> results = watcher_.future().results();
        emit probed(std::vector<ProbedFile>(results.begin(), results.end()));
    }
    startNext();
}

}  // namespace filelist
