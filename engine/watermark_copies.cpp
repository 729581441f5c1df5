// SPDX-License-Identifier: GPL-3.0-or-later
// The watermark's bytes, the schedule of its copies, their volume and pan, and their
// level relative to each source (the loudness of the watermark measured once per
// watermark, the difference made up in the copies' volume, the volume setting on top).
#include "engine/watermark_copies.h"

#include "audio/loudness.h"
#include "engine/copy_schedule.h"
#include "engine/source_tempo.h"
#include "settings/text_file.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace engine {

namespace {

std::uint32_t clockSeed() {
    return static_cast<std::uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}

// -9.9 held as a single, then 2.5 added in turn in single precision.
std::array<float, 9> randomPanTable() {
    std::array<float, 9> table {};
    float value = -9.9f;
    for (float& entry : table) {
        entry = value;
        value += 2.5f;
    }
    return table;
}

// The integrated loudness of `stream`, which is then freed; a stream that could not be
// opened for lack of memory is no stream without loudness.
std::optional<double> loudnessOf(audio::Handle stream) {
    if (stream == 0) throwIfOutOfMemory();
    const auto loudness = audio::integratedLoudness(stream);
    audio::freeChannel(stream);
    return loudness;
}

// The whole of the regular file at `path`; nothing, with the system's `reason`, when it
// cannot be read. Opening waits for no writer and reaches no device.
std::optional<std::vector<std::byte>> readRegularFile(const std::string& path, std::string& reason) {
    const int fd = settings::openRegularFile(path, reason);
    if (fd < 0) return std::nullopt;
    std::optional<std::vector<std::byte>> bytes;
    struct stat status { };
    if (::fstat(fd, &status) != 0) {
        reason = std::generic_category().message(errno);
    } else {
        // Read to its real end: the size is only where the buffer starts.
        std::vector<std::byte> data(static_cast<std::size_t>(status.st_size));
        std::size_t filled = 0;
        for (;;) {
            if (filled == data.size()) data.resize(data.size() + 65536);
            const ssize_t got = ::read(fd, data.data() + filled, data.size() - filled);
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) {
                reason = std::generic_category().message(errno);
                break;
            }
            if (got == 0) {
                data.resize(filled);
                bytes = std::move(data);
                break;
            }
            filled += static_cast<std::size_t>(got);
        }
    }
    ::close(fd);
    return bytes;
}

}  // namespace

audio::SharedBytes readWatermarkBytes(const std::string& path, RenderFeedback& feedback) {
    std::string reason;
    std::optional<std::vector<std::byte>> bytes = readRegularFile(path, reason);
    if (!bytes) {
        feedback.message("cannot read watermark file " + path + ": " + reason);
        return nullptr;
    }
    return std::make_shared<const std::vector<std::byte>>(std::move(*bytes));
}

WatermarkCopies::WatermarkCopies(RenderContext& context) : WatermarkCopies(context, clockSeed()) { }

WatermarkCopies::WatermarkCopies(RenderContext& context, std::uint32_t seed) : context_(context), random_(seed) { }

WatermarkCopies::~WatermarkCopies() {
    freeCopies();
    audio::freeChannel(watermarkProbe_);
}

bool WatermarkCopies::checkWatermarkFile(const std::string& path) {
    if (path.empty()) {
        context_.feedback().message("Please choose a watermark file");
        return false;
    }
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        context_.feedback().message("Can't find watermark file: " + path);
        return false;
    }
    return true;
}

bool WatermarkCopies::readWatermarkFile(const std::string& path) {
    audio::SharedBytes bytes = readWatermarkBytes(path, context_.feedback());
    const bool read = bytes != nullptr;
    setWatermarkData(read ? std::move(bytes) : std::make_shared<const std::vector<std::byte>>());
    return read;
}

bool WatermarkCopies::loadWatermarkFile(const std::string& path) {
    return checkWatermarkFile(path) && readWatermarkFile(path);
}

std::string WatermarkCopies::watermarkDecodeProblem() const {
    const audio::Handle probe
        = audio::openMemory(watermarkData_ ? watermarkData_ : std::make_shared<const std::vector<std::byte>>());
    if (probe == 0) throwIfOutOfMemory();
    if (probe == 0) return audioErrorText(audio::lastError());
    // A header may claim any length: only decoded audio counts.
    std::array<char, 4096> block {};
    const std::int64_t got = audio::getData(probe, block.data(), block.size());
    audio::freeChannel(probe);
    return got > 0 ? std::string() : "no audio";
}

void WatermarkCopies::scheduleWatermarks(audio::Handle mixer, double sourceLength, ScheduleTarget target,
                                         const std::string& sourcePath) {
    const RenderSettings& settings = context_.settings();
    noCopyFitted_ = false;
    if (!settings.insertWatermark) return;
    if (!watermarkData_) watermarkData_ = std::make_shared<const std::vector<std::byte>>();

    if (probedWatermark_ != watermarkData_) {
        audio::freeChannel(watermarkProbe_);
        watermarkProbe_ = audio::openMemory(watermarkData_);
        probedWatermark_ = watermarkData_;
    }
    if (watermarkProbe_ == 0) {
        probedWatermark_.reset();  // the next file tries again and has an error code to show
        // Not a damaged watermark to render without: the file fails, as would its copies.
        throwIfOutOfMemory();
        context_.showLoadError();
        return;
    }
    watermarkLength_ = lengthInSeconds(watermarkProbe_);

    // A render's detection stops at a cancel; a preview's, which Cancel does not end, does not.
    const bool findsTempo = settings.onBeat && !sourcePath.empty();
    tempo_ = findsTempo
        ? sourceTempo(settings, sourcePath, target == ScheduleTarget::render ? &context_.cancelFlag() : nullptr)
        : std::nullopt;
    // A detection a cancel stopped found nothing to say.
    const bool stopped = target == ScheduleTarget::render && context_.cancelled();
    if (findsTempo && !tempo_ && !stopped) context_.feedback().message(noTempoNote(settings, sourcePath));
    const std::vector<CopyPlace> places = copyPlaces(
        settings, {sourceLength, {watermarkLength_}, std::filesystem::path(sourcePath).filename().string(), tempo_});
    firstCopyAt_ = firstCopyTime(settings, tempo_);
    for (const CopyPlace& place : places) {
        if (target == ScheduleTarget::render && context_.cancelled()) break;
        const audio::Handle copy = audio::openMemory(watermarkData_);
        if (copy == 0) throwIfOutOfMemory();
        copies_.push_back(copy);
        const std::uint64_t offset = audio::secondsToBytes(mixer, place.start);
        // The first copy at another rate converts the watermark for them all.
        if (!audio::addSource(mixer, copy, false, offset, 0)) throwIfOutOfMemory();
        copyOffsets_.push_back(offset);
    }
    // Where the copy after the last one scheduled would end.
    const double interval = repeatIntervalRange.clamp(settings.repeatInterval);
    const double next = copies_.size() < places.size() ? places[copies_.size()].start
        : places.empty()                               ? firstCopyAt_
                                                       : places.back().start + interval;
    watermarkEnd_ = next + watermarkLength_;
    noCopyFitted_ = copies_.empty() && !(target == ScheduleTarget::render && context_.cancelled());
    setCopyVolume(settings.volume);
    setCopyPan(settings.pan);
}

void WatermarkCopies::setCopyVolume(double volume) {
    for (const audio::Handle copy : copies_)
        audio::setVolume(copy, static_cast<float>(volume / 100));
}

void WatermarkCopies::setCopyLevelRelativeTo(const std::string& path, double relativeLu) {
    // Nothing of an earlier source may pass for this one's.
    sourceLoudness_.reset();
    copyGainDb_.reset();
    levelGainDb_.reset();
    if (copies_.empty()) return;
    if (measuredWatermark_ != watermarkData_.get()) {
        watermarkLoudness_ = loudnessOf(audio::openMemory(watermarkData_));
        measuredWatermark_ = watermarkData_.get();
    }
    sourceLoudness_ = loudnessOf(audio::openFile(path));
    if (!sourceLoudness_ || !watermarkLoudness_) {
        context_.feedback().message(path + ": " + (sourceLoudness_ ? "the watermark" : "the source")
                                    + " has no measurable loudness; the copies keep the volume setting");
        return;
    }
    copyGainDb_ = *sourceLoudness_ + relativeLu - *watermarkLoudness_;
    levelGainDb_ = copyGainDb_;
    double volume = context_.settings().volume * std::pow(10.0, *copyGainDb_ / 20);
    // Copies go up to 5x; past that the gain recorded is the one they really get.
    constexpr double loudestVolume = volumeRange.max;
    if (volume > loudestVolume) {
        const double shortfall = 20 * std::log10(volume / loudestVolume);
        *copyGainDb_ -= shortfall;
        volume = loudestVolume;
        char text[32];
        std::snprintf(text, sizeof text, "%.1f", shortfall);
        context_.feedback().message(path + ": the copies stop at 5x volume, " + text + " dB under the tag level");
    }
    setCopyVolume(volume);
}

void WatermarkCopies::setCopyVolumeAtLevel(double volume) {
    const double gain = levelGainDb_ ? std::pow(10.0, *levelGainDb_ / 20) : 1.0;
    setCopyVolume(std::min(volume * gain, static_cast<double>(volumeRange.max)));
}

void WatermarkCopies::setCopyPan(double pan) {
    static const std::array<float, 9> table = randomPanTable();
    copyPans_.resize(copies_.size());
    for (std::size_t i = 0; i < copies_.size(); ++i) {
        double value = pan;
        if (context_.settings().randomPan) {
            std::uniform_int_distribution<std::size_t> pick(0, table.size() - 1);
            value = table[pick(random_)];
        }
        copyPans_[i] = static_cast<float>(value / 10);
        audio::setPan(copies_[i], copyPans_[i]);
    }
}

void WatermarkCopies::followSeek(audio::Handle mixer, double seconds) {
    for (std::size_t i = 0; i < copies_.size() && i < copyOffsets_.size(); ++i) {
        audio::removeSource(copies_[i]);
        const double start = audio::bytesToSeconds(mixer, copyOffsets_[i]);
        if (!(seconds < start)) continue;
        // A copy that had begun before a backward seek sounds again from its beginning.
        audio::setPosition(copies_[i], 0);
        audio::addSource(mixer, copies_[i], false, audio::secondsToBytes(mixer, start - seconds), 0);
    }
}

void WatermarkCopies::freeCopies() {
    for (const audio::Handle copy : copies_)
        audio::freeChannel(copy);
    copies_.clear();
    copyOffsets_.clear();
    copyPans_.clear();
    levelGainDb_.reset();
}

}  // namespace engine
