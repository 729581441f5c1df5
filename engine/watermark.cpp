// The watermark: loading its bytes, scheduling its copies, their volume, pan and end.
#include "engine/engine.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace engine {

namespace {

// -9.9 held as a single, then 2.5 added in turn in single precision.
std::array<float, 9> randomPanTable() {
    std::array<float, 9> table {};
    float value = -9.9f;
    for (float& entry : table) {
        entry = value;
        // Rounding builds up from entry to entry; computing -9.9 + 2.5 * i directly could differ
        // in the last bits.
        value += 2.5f;
    }
    return table;
}

}  // namespace

bool Engine::checkWatermarkFile(const std::string& path) {
    if (path.empty()) {
        feedback_.message("Please choose a watermark file");
        return false;
    }
    std::error_code ec;
    // The error_code overload reports failure without throwing; a path that cannot be examined
    // counts as missing.
    if (!std::filesystem::is_regular_file(path, ec)) {
        feedback_.message("Can't find watermark file: " + path);
        return false;
    }
    return true;
}

// nullptr means the file could not be read; an empty file is a success and gives an empty buffer.
audio::SharedBytes readWatermarkBytes(const std::string& path, RenderFeedback& feedback) {
    auto bytes = std::make_shared<std::vector<std::byte>>();
    std::ifstream in(path, std::ios::binary);
    if (in) {
        in.seekg(0, std::ios::end);
        const std::streamoff size = in.tellg();
        in.seekg(0, std::ios::beg);
        if (size > 0) {
            bytes->resize(static_cast<std::size_t>(size));
            in.read(reinterpret_cast<char*>(bytes->data()), size);
        }
    }
    // One test covers a failed open, a failed seek and a read that came up short, as each leaves
    // the stream in a failed state.
    if (!in) {
        feedback.message("cannot read watermark file " + path);
        return nullptr;
    }
    return bytes;
}

bool Engine::readWatermarkFile(const std::string& path) {
    audio::SharedBytes bytes = readWatermarkBytes(path, feedback_);
    const bool read = bytes != nullptr;
    // On failure an empty buffer replaces the earlier watermark, so its bytes are not used in
    // place of the new file's.
    setWatermarkData(read ? std::move(bytes) : std::make_shared<const std::vector<std::byte>>());
    return read;
}

bool Engine::loadWatermarkFile(const std::string& path) { return checkWatermarkFile(path) && readWatermarkFile(path); }

std::string Engine::watermarkDecodeProblem() const {
    const audio::Handle probe
        = audio::openMemory(watermarkData_ ? watermarkData_ : std::make_shared<const std::vector<std::byte>>());
    if (probe == 0) return audioErrorText(audio::lastError());
    // A header may claim any length: only decoded audio counts.
    std::array<char, 4096> block {};
    const std::int64_t got = audio::getData(probe, block.data(), block.size());
    audio::freeChannel(probe);
    return got > 0 ? std::string() : "no audio";
}

void Engine::scheduleWatermarks(ScheduleTarget target) {
    if (!settings_.insertWatermark) return;
    const audio::Handle mixer = target == ScheduleTarget::render ? renderMixer_ : previewMixer_;
    if (!watermarkData_) watermarkData_ = std::make_shared<const std::vector<std::byte>>();

    // The probe is reopened only when the buffer changes. Holding the shared pointer also keeps
    // the old buffer alive, so a new one cannot turn up at the same address and pass for it.
    if (probedWatermark_ != watermarkData_) {
        audio::freeChannel(watermarkProbe_);
        watermarkProbe_ = audio::openMemory(watermarkData_);
        probedWatermark_ = watermarkData_;
    }
    if (watermarkProbe_ == 0) {
        showLoadError();
        probedWatermark_.reset();  // the next file tries again and has an error code to show
        return;
    }
    watermarkLength_ = lengthInSeconds(watermarkProbe_);

    // Example: with a 10 s source, t starting at 1 and an interval of 3, copies start at 1, 4 and
    // 7; 10 is no longer below the source's length. With keepLength and a 3.5 s watermark the
    // third would end at 10.5, so two are made.
    double t = std::max(minInsertAt, settings_.insertAt);
    watermarkEnd_ = t + watermarkLength_;
    while (t < sourceLength_) {
        // A copy that ends exactly at the source's end is kept.
        if (settings_.keepLength && watermarkEnd_ > sourceLength_) break;
        if (target == ScheduleTarget::render && cancelled()) break;
        const audio::Handle copy = audio::openMemory(watermarkData_);
        copies_.push_back(copy);
        const std::uint64_t offset = audio::secondsToBytes(mixer, t);
        audio::addSource(mixer, copy, false, offset, 0);
        copyOffsets_.push_back(offset);
        // The interval is held at 1 or more so the loop always ends.
        t += repeatIntervalRange.clamp(settings_.repeatInterval);
        watermarkEnd_ = t + watermarkLength_;
        if (!settings_.repeat) break;
    }
    // Both act on the handles in copies_, so they have to follow the loop.
    setCopyVolume(settings_.volume);
    setCopyPan(settings_.pan);
}

// Takes percent: 100 becomes 1.0 and 500 becomes 5.0. setCopyLevelRelativeTo calls this with a
// corrected value, which replaces the one scheduleWatermarks set.
void Engine::setCopyVolume(double volume) {
    for (const audio::Handle copy : copies_)
        audio::setVolume(copy, static_cast<float>(volume / 100));
}

void Engine::setCopyPan(double pan) {
    static const std::array<float, 9> table = randomPanTable();
    copyPans_.resize(copies_.size());
    for (std::size_t i = 0; i < copies_.size(); ++i) {
        double value = pan;
        if (settings_.randomPan) {
            // Both bounds are inclusive, hence size() - 1. A draw is made per copy, so copies
            // within one source can differ.
            std::uniform_int_distribution<std::size_t> pick(0, table.size() - 1);
            value = table[pick(random_)];
        }
        // Maps the setting's -10 to 10 onto -1 to 1: 5 gives 0.5.
        copyPans_[i] = static_cast<float>(value / 10);
        audio::setPan(copies_[i], copyPans_[i]);
    }
}

void Engine::freeCopies() {
    for (const audio::Handle copy : copies_)
        audio::freeChannel(copy);
    // The three lists share their indexes, so they are emptied together.
    copies_.clear();
    copyOffsets_.clear();
    copyPans_.clear();
}

double Engine::lengthInSeconds(audio::Handle channel) const {
    const std::uint64_t bytes = audio::length(channel);
    // A negative result marks a length that could not be determined, apart from a real length of
    // 0.
    if (bytes == audio::invalidLength) return -1;
    return audio::bytesToSeconds(channel, bytes);
}

}  // namespace engine
