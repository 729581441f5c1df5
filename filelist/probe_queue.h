// SPDX-License-Identifier: GPL-3.0-or-later
// Measures files for the list off the user-interface thread, several at once, and
// hands them back in the order they came in.
#pragma once

#include "filelist/new_file.h"

#include <QFutureWatcher>
#include <QObject>

#include <deque>
#include <vector>

namespace filelist {

class ProbeQueue : public QObject {
    Q_OBJECT
public:
    explicit ProbeQueue(QObject* parent = nullptr);
    // Waits for the probes under way; their results are dropped.
    ~ProbeQueue() override;

    // Queues `files` for measuring (length, and the modification time where `created`
    // is invalid).
    void enqueue(std::vector<NewFile> files);
    // Drops every file not yet handed back, also those being measured now.
    void discard();
    // True while files wait or are being measured.
    bool busy() const { return running_ || !waiting_.empty(); }

signals:
    // Measured files, in the order they were queued; emitted on this object's thread.
    void probed(const std::vector<ProbedFile>& files);
    // The queue has handed back everything and is idle.
    void drained();

private:
    void startNext();
    void chunkDone();

    std::deque<NewFile> waiting_;
    QFutureWatcher<ProbedFile> watcher_;
    bool running_ = false;
    bool dropRunning_ = false;
};

}  // namespace filelist
