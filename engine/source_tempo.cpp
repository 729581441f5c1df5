// SPDX-License-Identifier: GPL-3.0-or-later
// Tempos typed, tagged or detected, the detected ones remembered per file.
#include "engine/source_tempo.h"

#include "audio/beats.h"
#include "audio/tags.h"
#include "engine/setting_lists.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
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

bool stopped(const std::atomic<bool>* stop) { return stop != nullptr && stop->load(); }

// The findings of this process, the oldest forgotten past a bound so that a catalogue of a
// million sources does not hold them all; a file being read for its beat by one thread is
// waited for by the others that ask.
class TempoCache {
public:
    template <typename Detect>
    std::optional<Tempo> findOrDetect(const FileKey& key, const Detect& detect, const std::atomic<bool>* stop) {
        std::unique_lock lock(mutex_);
        for (;;) {
            if (const auto found = tempos_.find(key); found != tempos_.end()) return found->second;
            if (!detecting_.contains(key)) break;
            // Woken when any finding settles; a stopped one leaves the file to the next to ask.
            settled_.wait_for(lock, std::chrono::milliseconds(50));
            if (stopped(stop)) return std::nullopt;
        }
        detecting_.insert(key);
        ++detections_;
        lock.unlock();
        std::optional<Tempo> tempo;
        try {
            tempo = detect();
        } catch (...) {
            settle(key, std::nullopt, false);
            throw;
        }
        // A stopped detection found nothing about the file: it is not remembered.
        const bool complete = !stopped(stop);
        settle(key, tempo, complete);
        return complete ? tempo : std::nullopt;
    }
    std::size_t detections() {
        std::lock_guard lock(mutex_);
        return detections_;
    }
    bool remembers(const FileKey& key) {
        std::lock_guard lock(mutex_);
        return tempos_.contains(key);
    }

private:
    void settle(const FileKey& key, const std::optional<Tempo>& tempo, bool keep) {
        std::lock_guard lock(mutex_);
        detecting_.erase(key);
        if (keep && tempos_.insert_or_assign(key, tempo).second) {
            order_.push_back(key);
            if (order_.size() > keptFindings) {
                tempos_.erase(order_.front());
                order_.pop_front();
            }
        }
        settled_.notify_all();
    }

    static constexpr std::size_t keptFindings = 4096;
    std::mutex mutex_;
    std::condition_variable settled_;
    std::map<FileKey, std::optional<Tempo>> tempos_;
    std::deque<FileKey> order_;  // oldest first
    std::set<FileKey> detecting_;
    std::size_t detections_ = 0;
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
    return tempoCache().findOrDetect(
        *key, [&] { return detect(path, stop); }, stop);
}

std::size_t tempoDetections() { return tempoCache().detections(); }

namespace {

// A typed or tagged tempo says nothing of where the beats fall: beat 1 is at 0 s.
std::optional<Tempo> taggedTempo(const std::string& path) {
    if (const auto tagged = audio::readTempoTag(path); tagged && validBpm(*tagged))
        return Tempo {*tagged, 0, TempoSource::tag};
    return std::nullopt;
}

}  // namespace

bool tempoAtHand(const RenderSettings& settings, const std::string& path) {
    if (!settings.onBeat || typedTempo(settings) || taggedTempo(path)) return true;
    const std::optional<FileKey> key = keyOf(path);
    return !key || tempoCache().remembers(*key);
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
    if (auto tagged = taggedTempo(path)) return tagged;
    return detectedTempo(path, stop);
}

std::string noTempoNote(const RenderSettings& settings, const std::string& path) {
    return path + ": no tempo found; copies every " + std::to_string(repeatIntervalRange.clamp(settings.repeatInterval))
        + " s from " + std::to_string(static_cast<int>(firstCopyTime(settings))) + " s";
}

}  // namespace engine
