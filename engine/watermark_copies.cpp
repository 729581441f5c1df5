// SPDX-License-Identifier: GPL-3.0-or-later
// The watermark's bytes, the schedule of its copies, their volume and pan, and their
// level relative to each source (the loudness of the watermark measured once per
// watermark, the difference made up in the copies' volume, the volume setting on top).
#include "engine/watermark_copies.h"

#include "audio/loudness.h"
#include "engine/copy_levels.h"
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

const std::vector<std::uint64_t> noWindows;

// The loudness profile of `stream` (see audio::loudnessProfile), which is then freed; a
// stream that could not be opened for lack of memory is no stream without loudness.
audio::LoudnessProfile loudnessProfileOf(audio::Handle stream, const std::vector<std::uint64_t>& windowEnds) {
    if (stream == 0) throwIfOutOfMemory();
    audio::LoudnessProfile profile = audio::loudnessProfile(stream, windowEnds);
    audio::freeChannel(stream);
    return profile;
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
    for (const audio::Handle probe : moreProbes_)
        audio::freeChannel(probe);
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

bool WatermarkCopies::loadMoreWatermarkFiles() {
    std::vector<audio::SharedBytes> data;
    for (const ExtraWatermark& extra : context_.settings().moreWatermarks) {
        if (!checkWatermarkFile(extra.file)) return false;
        audio::SharedBytes bytes = readWatermarkBytes(extra.file, context_.feedback());
        if (!bytes) return false;
        data.push_back(std::move(bytes));
    }
    setMoreWatermarkData(std::move(data));
    return true;
}

namespace {

std::string decodeProblemOf(const audio::SharedBytes& data) {
    const audio::Handle probe = audio::openMemory(data ? data : std::make_shared<const std::vector<std::byte>>());
    if (probe == 0) throwIfOutOfMemory();
    if (probe == 0) return audioErrorText(audio::lastError());
    // A header may claim any length: only decoded audio counts.
    std::array<char, 4096> block {};
    const std::int64_t got = audio::getData(probe, block.data(), block.size());
    audio::freeChannel(probe);
    return got > 0 ? std::string() : "no audio";
}

// Keeps `probe` open over `data`, so that its decoded audio is shared by every copy; 0
// when it cannot be opened.
audio::Handle heldProbe(const audio::SharedBytes& data, audio::Handle& probe, audio::SharedBytes& probed) {
    if (probed != data) {
        audio::freeChannel(probe);
        probe = audio::openMemory(data);
        probed = data;
    }
    if (probe == 0) probed.reset();  // the next file tries again and has an error code to show
    return probe;
}

}  // namespace

std::string WatermarkCopies::watermarkDecodeProblem() const { return decodeProblemOf(watermarkData_); }

std::string WatermarkCopies::moreWatermarkDecodeProblem(std::size_t index) const {
    return decodeProblemOf(index < moreData_.size() ? moreData_[index] : nullptr);
}

double WatermarkCopies::watermarkGainDb(std::size_t watermark) const {
    const RenderSettings& settings = context_.settings();
    if (watermark == 0) return settings.watermarkGainDb;
    return watermark <= settings.moreWatermarks.size() ? settings.moreWatermarks[watermark - 1].gainDb : 0;
}

const audio::SharedBytes& WatermarkCopies::dataOf(std::size_t watermark) const {
    return watermark == 0 ? watermarkData_ : moreData_[watermark - 1];
}

void WatermarkCopies::scheduleWatermarks(audio::Handle mixer, double sourceLength, ScheduleTarget target,
                                         const std::string& sourcePath) {
    const RenderSettings& settings = context_.settings();
    noCopyFitted_ = false;
    if (!settings.insertWatermark) return;
    if (!watermarkData_) watermarkData_ = std::make_shared<const std::vector<std::byte>>();
    // Further files the settings name but nobody read take no turn.
    const std::size_t files = 1 + std::min(moreData_.size(), settings.moreWatermarks.size());
    moreProbes_.resize(moreData_.size(), 0);
    moreProbed_.resize(moreData_.size());
    watermarkLengths_.clear();
    for (std::size_t i = 0; i < files; ++i) {
        const audio::Handle probe = i == 0 ? heldProbe(watermarkData_, watermarkProbe_, probedWatermark_)
                                           : heldProbe(moreData_[i - 1], moreProbes_[i - 1], moreProbed_[i - 1]);
        if (probe == 0) {
            // Not a damaged watermark to render without: the file fails, as would its copies.
            throwIfOutOfMemory();
            context_.showLoadError();
            return;
        }
        watermarkLengths_.push_back(lengthInSeconds(probe));
    }
    watermarkLength_ = watermarkLengths_.front();

    // A render's detection stops at a cancel; a preview's, which Cancel does not end, does not.
    const bool findsTempo = settings.onBeat && !sourcePath.empty();
    tempo_ = findsTempo
        ? sourceTempo(settings, sourcePath, target == ScheduleTarget::render ? &context_.cancelFlag() : nullptr)
        : std::nullopt;
    // A detection a cancel stopped found nothing to say.
    const bool stopped = target == ScheduleTarget::render && context_.cancelled();
    if (findsTempo && !tempo_ && !stopped) context_.feedback().message(noTempoNote(settings, sourcePath));
    const std::vector<CopyPlace> places = copyPlaces(
        settings, {sourceLength, watermarkLengths_, std::filesystem::path(sourcePath).filename().string(), tempo_});
    firstCopyAt_ = firstCopyTime(settings, tempo_);
    for (const CopyPlace& place : places) {
        if (target == ScheduleTarget::render && context_.cancelled()) break;
        const audio::Handle copy = audio::openMemory(dataOf(place.watermark));
        if (copy == 0) throwIfOutOfMemory();
        copies_.push_back(copy);
        copyWatermarks_.push_back(place.watermark);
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

void WatermarkCopies::setCopyVolume(double volume) { setCopyVolumeWithGains(volume, {}); }

void WatermarkCopies::setCopyVolumeWithGains(double volume, const std::vector<double>& gainsDb) {
    for (std::size_t i = 0; i < copies_.size(); ++i) {
        double gainDb = watermarkGainDb(i < copyWatermarks_.size() ? copyWatermarks_[i] : 0);
        if (i < gainsDb.size()) gainDb += gainsDb[i];
        const double scaled = volume * std::pow(10.0, gainDb / 20);
        audio::setVolume(copies_[i], static_cast<float>(std::min(scaled, static_cast<double>(volumeRange.max)) / 100));
    }
}

void WatermarkCopies::setCopyLevelRelativeTo(const std::string& path, double relativeLu,
                                             const std::vector<std::uint64_t>& windowEnds, double rangeDb) {
    // Nothing of an earlier source may pass for this one's.
    sourceLoudness_.reset();
    copyGainDb_.reset();
    copyGainsDb_.clear();
    levelGainsDb_.clear();
    if (copies_.empty()) return;
    const std::size_t files = watermarkLengths_.empty() ? 1 : watermarkLengths_.size();
    measuredWatermarks_.resize(files, nullptr);
    watermarkLoudness_.resize(files);
    for (std::size_t i = 0; i < files; ++i) {
        const audio::SharedBytes& data = dataOf(i);
        if (measuredWatermarks_[i] == data.get()) continue;
        watermarkLoudness_[i] = loudnessProfileOf(audio::openMemory(data), noWindows).integrated;
        measuredWatermarks_[i] = data.get();
    }
    const bool perCopy = windowEnds.size() == copies_.size();
    const audio::LoudnessProfile profile = loudnessProfileOf(audio::openFile(path), perCopy ? windowEnds : noWindows);
    sourceLoudness_ = profile.integrated;
    const bool everyWatermark = std::all_of(watermarkLoudness_.begin(), watermarkLoudness_.end(),
                                            [](const std::optional<double>& l) { return l.has_value(); });
    if (!sourceLoudness_ || !everyWatermark) {
        context_.feedback().message(path + ": " + (sourceLoudness_ ? "the watermark" : "the source")
                                    + " has no measurable loudness; the copies keep the volume setting");
        return;
    }
    // Each file's gain over the whole track, then each copy's from the music around it.
    const auto wholeTrackGainDb
        = [&](std::size_t file) { return *sourceLoudness_ + relativeLu - *watermarkLoudness_[file]; };
    const std::vector<double> aroundDb = perCopy ? perCopyGainsDb(0, *sourceLoudness_, profile.shortTerm, rangeDb)
                                                 : std::vector<double>(copies_.size(), 0.0);
    for (std::size_t i = 0; i < copies_.size(); ++i)
        levelGainsDb_.push_back(wholeTrackGainDb(copyWatermarks_[i]) + aroundDb[i]);
    // Copies go up to 5x; past that the gain recorded is the one they really get.
    constexpr double loudestVolume = volumeRange.max;
    const double volumeSetting = context_.settings().volume;
    const auto shortfallAt = [&](double gainDb, std::size_t file) {
        const double volume = volumeSetting * std::pow(10.0, (gainDb + watermarkGainDb(file)) / 20);
        return volume > loudestVolume ? 20 * std::log10(volume / loudestVolume) : 0.0;
    };
    copyGainDb_ = wholeTrackGainDb(0) - shortfallAt(wholeTrackGainDb(0), 0);
    double worstShortfall = 0;
    std::size_t held = 0;
    for (std::size_t i = 0; i < copies_.size(); ++i) {
        const double shortfall = shortfallAt(levelGainsDb_[i], copyWatermarks_[i]);
        copyGainsDb_.push_back(levelGainsDb_[i] - shortfall);
        if (shortfall > 0) ++held;
        worstShortfall = std::max(worstShortfall, shortfall);
    }
    setCopyVolumeWithGains(volumeSetting, levelGainsDb_);
    if (held == 0) return;
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", worstShortfall);
    if (!perCopy) {
        context_.feedback().message(path + ": the copies stop at 5x volume, " + text + " dB under the tag level");
        return;
    }
    context_.feedback().message(path + ": " + std::to_string(held) + " of " + std::to_string(copies_.size())
                                + " copies stop at 5x volume, up to " + text + " dB under the tag level");
}

void WatermarkCopies::setCopyVolumeAtLevel(double volume) { setCopyVolumeWithGains(volume, levelGainsDb_); }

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
    copyWatermarks_.clear();
    levelGainsDb_.clear();
}

}  // namespace engine
