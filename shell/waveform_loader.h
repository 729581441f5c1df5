// SPDX-License-Identifier: GPL-3.0-or-later
// Reads the selected file's outline for the waveform strip off the user-interface
// thread: a sampled outline at once, then the exact one as it grows, each reported as a
// signal; finished outlines are kept per file (path, size and date) for the next time.
#pragma once

#include "engine/copy_schedule.h"
#include "engine/waveform_overview.h"

#include <QObject>

#include <atomic>
#include <filesystem>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>

namespace shell {

class WaveformLoader : public QObject {
    Q_OBJECT
public:
    // How many columns every outline has, whatever the strip's width.
    static constexpr std::size_t columns = 2048;

    explicit WaveformLoader(QObject* parent = nullptr);
    // Stops the reading and waits for it.
    ~WaveformLoader() override;

    // Shows `path`'s outline: at once when kept, else read off this thread. The reading of
    // an earlier path stops. An empty path shows none.
    void load(const std::string& path);
    const std::string& path() const { return path_; }

    // Finds the current path's tempo for copies on the beat off this thread (its tempo tag,
    // else the beats detected through the engine, which remembers them), reported by
    // tempoFound; the finding of an earlier path stops. Nothing without a current path.
    void findTempo();

    // What tells one version of a file from another: its path, and its size and date.
    using Key = std::pair<std::string, std::string>;
    static Key keyOf(const std::string& path);

signals:
    // The outline of the current path grew (or came whole from the store).
    void outlineChanged(const engine::WaveformOverview& outline);
    // The current path gives no outline: none, not audio, or unreadable.
    void outlineCleared();
    // The tempo of `path` (still the current one): none when it has none to be found.
    void tempoFound(const std::string& path, const std::optional<engine::Tempo>& tempo);

private:
    void stopReading();
    void stopFindingTempo();
    // On the reading thread; std::thread hands it copies of its own.
    void read(const std::filesystem::path& path, const Key& key, int generation,
              const std::shared_ptr<std::atomic<bool>>& stop);
    void readOutline(const std::filesystem::path& path, const Key& key, int generation, const std::atomic<bool>& stop);
    void report(int generation, engine::WaveformOverview outline, const Key& key);

    std::string path_;
    int generation_ = 0;  // which load() a report belongs to
    std::thread reading_;
    std::shared_ptr<std::atomic<bool>> stop_;
    std::thread findingTempo_;
    std::shared_ptr<std::atomic<bool>> tempoStop_;
    std::list<std::pair<Key, engine::WaveformOverview>> kept_;  // newest first
};

}  // namespace shell
