// SPDX-License-Identifier: GPL-3.0-or-later
// The waveform strip's outlines, read on a thread of their own and kept per file.
#include "shell/waveform_loader.h"

#include "engine/source_tempo.h"

#include <QMetaObject>

#include <chrono>
#include <new>
#include <system_error>

namespace shell {

namespace {

// Turns a path into outline and tempo signals without blocking on the decoding. load() first looks
// in kept_ for the same path, size and date, and emits a match at once; otherwise a thread reads
// the file and report() queues copies back to this object's own thread. findTempo() works the same
// way on a second thread. kept_ and generation_ are touched on the object's thread alone, so they
// need no lock. Each new load() raises generation_, which makes results still queued for an
// earlier path fall away.
constexpr std::size_t keptOutlines = 64;  // 16 KB each
// Sources shorter than this are read exactly at once: a sample would be no quicker.
constexpr double sampledFromSeconds = 60;
constexpr std::size_t sampleFrames = 1024;
constexpr std::size_t sampleStep = 8;
// 262144 frames, about 6 seconds of sound at 44.1 kHz; the loop in readOutline() looks at the
// clock and the stop flag between blocks of this size.
constexpr std::size_t exactBlockFrames = 1 << 18;
constexpr auto reportEvery = std::chrono::milliseconds(100);

}  // namespace

WaveformLoader::WaveformLoader(QObject* parent) : QObject(parent) { }

WaveformLoader::~WaveformLoader() {
    // Both threads use this object, so they must be joined before its members go; destroying a
    // std::thread that is still joinable ends the program.
    stopReading();
    stopFindingTempo();
}

WaveformLoader::Key WaveformLoader::keyOf(const std::string& path) {
    // With an error code these calls do not throw: a missing file still gets a key, made of the
    // values they return on failure.
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    const auto date = std::filesystem::last_write_time(path, ec).time_since_epoch().count();
    return {path, std::to_string(size) + "/" + std::to_string(date)};
}

void WaveformLoader::stopReading() {
    // The flag goes up before the join, or the join would wait for the whole file.
    if (stop_) *stop_ = true;
    if (reading_.joinable()) reading_.join();
    stop_.reset();
}

void WaveformLoader::stopFindingTempo() {
    if (tempoStop_) *tempoStop_ = true;
    if (findingTempo_.joinable()) findingTempo_.join();
    tempoStop_.reset();
}

void WaveformLoader::findTempo() {
    stopFindingTempo();
    if (path_.empty()) return;
    tempoStop_ = std::make_shared<std::atomic<bool>>(false);
    findingTempo_ = std::thread([this, path = path_, generation = generation_, stop = tempoStop_] {
        engine::RenderSettings onBeat;
        onBeat.onBeat = true;
        std::optional<engine::Tempo> tempo;
        try {
            tempo = engine::sourceTempo(onBeat, path, stop.get());
        } catch (const std::bad_alloc&) {
            return;  // as for an outline: no tempo is not worth ending the program for
        }
        if (*stop) return;
        QMetaObject::invokeMethod(
            this,
            [this, path, generation, tempo] {
                // Compared when the event runs, not when it is queued: load() may have moved to
                // another path in between.
                if (generation == generation_) emit tempoFound(path, tempo);
            },
            Qt::QueuedConnection);
    });
}

void WaveformLoader::load(const std::string& path) {
    // A thread stays joinable after its function has returned, so asking again for a path that was
    // read does not read it twice. A path served from kept_ has no thread and is looked up again,
    // with a fresh key.
    if (path == path_ && (reading_.joinable() || path.empty())) return;
    stopReading();
    stopFindingTempo();
    path_ = path;
    ++generation_;
    if (path.empty()) {
        emit outlineCleared();
        return;
    }
    const Key key = keyOf(path);
    for (auto kept = kept_.begin(); kept != kept_.end(); ++kept) {
        if (kept->first != key) continue;
        // Moves the entry to the front without copying it, so the back of the list is the one
        // unused for longest.
        kept_.splice(kept_.begin(), kept_, kept);
        emit outlineChanged(kept_.front().second);
        return;
    }
    emit outlineCleared();
    stop_ = std::make_shared<std::atomic<bool>>(false);
    reading_ = std::thread(&WaveformLoader::read, this, std::filesystem::path(path), key, generation_, stop_);
}

// On the reading thread: everything it hands over goes as a copy through the event loop.
void WaveformLoader::read(const std::filesystem::path& path, const Key& key, int generation,
                          const std::shared_ptr<std::atomic<bool>>& stop) {
    // Out of memory here only leaves the strip without an outline: a picture is not worth
    // ending the program for.
    try {
        readOutline(path, key, generation, *stop);
    } catch (const std::bad_alloc&) { }
}

void WaveformLoader::readOutline(const std::filesystem::path& path, const Key& key, int generation,
                                 const std::atomic<bool>& stop) {
    const auto reader = engine::WaveformReader::open(path, columns);
    if (!reader) return;
    if (reader->overview().seconds >= sampledFromSeconds) {
        reader->sampleColumns(sampleFrames, sampleStep, stop);
        if (stop) return;
        report(generation, reader->overview(), key);
    }
    // The clock starts here, so the first exact report comes after 100 ms or at the end, whichever
    // is sooner.
    auto reported = std::chrono::steady_clock::now();
    while (!stop) {
        const bool done = reader->readExactly(exactBlockFrames, stop) || reader->overview().complete();
        const auto now = std::chrono::steady_clock::now();
        if (done || now - reported >= reportEvery) {
            report(generation, reader->overview(), key);
            reported = now;
        }
        if (done) return;
    }
}

void WaveformLoader::report(int generation, engine::WaveformOverview outline, const Key& key) {
    QMetaObject::invokeMethod(
        this,
        [this, generation, outline = std::move(outline), key] {
            if (generation != generation_) return;
            // A partial outline is shown but not kept, or a later load() would serve it as the
            // finished one. The 65th entry pushes out the last.
            if (outline.complete()) {
                kept_.emplace_front(key, outline);
                if (kept_.size() > keptOutlines) kept_.pop_back();
            }
            emit outlineChanged(outline);
        },
        Qt::QueuedConnection);
}

}  // namespace shell
