// SPDX-License-Identifier: GPL-3.0-or-later
// Tempos typed, tagged or detected, the detected ones remembered per file.
#include "engine/source_tempo.h"

#include "audio/beats.h"
#include "audio/tags.h"
#include "engine/setting_lists.h"

#include <chrono>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <map>
#include <mutex>
#include <tuple>

namespace engine {

namespace {

// A file as it was when it was measured: another size or time is another file.
struct FileKey {
    std::string path;
    std::uintmax_t size = 0;
    std::filesystem::file_time_type modified;
    bool operator<(const FileKey& other) const {
        return std::tie(path, size, modified) < std::tie(other.path, other.size, other.modified);
    }
};

std::optional<FileKey> keyOf(const std::string& path) {
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec) return std::nullopt;
    const auto modified = std::filesystem::last_write_time(path, ec);
    if (ec) return std::nullopt;
    return FileKey {path, size, modified};
}

// The findings of this process, the oldest forgotten past a bound so that a catalogue of a
// million sources does not hold them all.
class TempoCache {
public:
    std::optional<std::optional<Tempo>> find(const FileKey& key) {
        std::lock_guard lock(mutex_);
        const auto found = tempos_.find(key);
        if (found == tempos_.end()) return std::nullopt;
        return found->second;
    }
    void keep(const FileKey& key, std::optional<Tempo> tempo) {
        std::lock_guard lock(mutex_);
        if (!tempos_.insert_or_assign(key, tempo).second) return;
        order_.push_back(key);
        if (order_.size() > keptFindings) {
            tempos_.erase(order_.front());
            order_.pop_front();
        }
    }

private:
    static constexpr std::size_t keptFindings = 4096;
    std::mutex mutex_;
    std::map<FileKey, std::optional<Tempo>> tempos_;
    std::deque<FileKey> order_;  // oldest first
};

TempoCache& tempoCache() {
    static TempoCache cache;
    return cache;
}

std::optional<Tempo> detect(const std::string& path, const std::atomic<bool>* stop) {
    const audio::Handle stream = audio::openFile(path);
    if (stream == 0) {
        if (audio::lastError() == audio::ErrorCode::outOfMemory) throw std::bad_alloc();
        return std::nullopt;
    }
    const audio::Beats beats = audio::findBeats(stream, stop);
    audio::freeChannel(stream);
    const std::optional<audio::BeatGrid> grid = audio::fitBeatGrid(beats.times, beats.soundStart);
    if (!grid || !validBpm(grid->bpm)) return std::nullopt;
    return Tempo {grid->bpm, grid->firstBeat, TempoSource::detected};
}

}  // namespace

std::optional<Tempo> detectedTempo(const std::string& path, const std::atomic<bool>* stop) {
    const std::optional<FileKey> key = keyOf(path);
    if (!key) return std::nullopt;
    if (auto known = tempoCache().find(*key)) return *known;
    // Two threads asking at once may both detect; they find the same, and the later keeps it.
    std::optional<Tempo> tempo = detect(path, stop);
    // A stopped detection found nothing about the file: it is not remembered.
    if (stop != nullptr && stop->load()) return std::nullopt;
    tempoCache().keep(*key, tempo);
    return tempo;
}

std::optional<Tempo> typedTempo(const RenderSettings& settings) {
    if (!settings.onBeat || !settings.bpm || !validBpm(*settings.bpm)) return std::nullopt;
    return Tempo {*settings.bpm, 0, TempoSource::typed};
}

std::string tempoText(const Tempo& tempo) {
    char text[48];
    std::snprintf(text, sizeof text, "%.1f BPM, ", tempo.bpm);
    return text + std::string(tempoSourceName(tempo.source));
}

std::optional<Tempo> sourceTempo(const RenderSettings& settings, const std::string& path,
                                 const std::atomic<bool>* stop) {
    if (!settings.onBeat) return std::nullopt;
    // A typed or tagged tempo says nothing of where the beats fall: beat 1 is at 0 s.
    if (auto typed = typedTempo(settings)) return typed;
    if (const auto tagged = audio::readTempoTag(path); tagged && validBpm(*tagged))
        return Tempo {*tagged, 0, TempoSource::tag};
    return detectedTempo(path, stop);
}

std::string noTempoNote(const RenderSettings& settings, const std::string& path) {
    return path + ": no tempo found; copies every " + std::to_string(repeatIntervalRange.clamp(settings.repeatInterval))
        + " s from " + std::to_string(static_cast<int>(firstCopyTime(settings))) + " s";
}

}  // namespace engine
