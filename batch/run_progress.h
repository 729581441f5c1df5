// SPDX-License-Identifier: GPL-3.0-or-later
// Where a run on several workers stands, for the progress dialog: the seconds rendered
// over the seconds to render, the files finished, and the file in flight that will
// finish last. The workers write, the user-interface thread reads snapshots.
#pragma once

#include <atomic>
#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace batch {

class RunProgress {
public:
    struct Snapshot {
        int finished = 0;  // files ended, however they ended
        int count = 0;     // files to render; 0 until the first one begins
        int overallPercent = 0;
        bool inFlight = false;  // whether the three below name a file
        std::string source;     // the file in flight with the most seconds left
        std::string destination;
        int filePercent = 0;
    };

    // A new run of `sources`, each `lengths` seconds long as far as known beforehand (0,
    // or no entry, when not known), on `workers` workers. Call before the workers start.
    void start(const std::vector<std::string>& sources, const std::vector<double>& lengths, int workers);

    // From the workers. `source` is one of the run's sources.
    void skipped(std::size_t source);
    void begun(int slot, int count, const std::string& source);
    void destination(int slot, const std::string& path);
    // After every block: takes no lock.
    void position(int slot, double done, double length);
    void ended(int slot);

    // Safe from any thread.
    Snapshot snapshot() const;

private:
    struct Position {
        std::atomic<double> done {0};
        std::atomic<double> length {-1};  // below 0 until the file is opened
    };
    struct Slot {
        bool active = false;
        std::size_t source = 0;
        std::string path;
        std::string destination;
        long long order = 0;  // which begun call began it
    };
    // The length that counts for `source`: the file's own once opened, else the listed one.
    double lengthOf(std::size_t source, double opened) const;

    mutable std::mutex mutex_;  // everything but positions_
    std::unique_ptr<Position[]> positions_;
    std::vector<Slot> slots_;
    std::vector<double> lengths_;  // by source; the opened length once a file has ended
    std::map<std::string, std::size_t> indexOf_;
    double total_ = 0;  // the lengths of the sources not skipped
    double finishedSeconds_ = 0;
    int finished_ = 0;
    int count_ = 0;
    long long begun_ = 0;
};

}  // namespace batch
