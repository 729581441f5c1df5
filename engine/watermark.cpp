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
        value += 2.5f;
    }
    return table;
}

}  // namespace

bool Engine::checkwatermarkfile(const std::string& fajl) {
    if (fajl.empty()) {
        feedback_.message("Please choose a watermark file");
        return false;
    }
    std::error_code ec;
    if (!std::filesystem::is_regular_file(fajl, ec)) {
        feedback_.message("Can't find watermark file: " + fajl);
        return false;
    }
    return true;
}

bool Engine::readwatermarkfile(const std::string& fajl) {
    auto bytes = std::make_shared<std::vector<std::byte>>();
    std::ifstream in(fajl, std::ios::binary);
    if (in) {
        in.seekg(0, std::ios::end);
        const std::streamoff size = in.tellg();
        in.seekg(0, std::ios::beg);
        if (size > 0) {
            bytes->resize(static_cast<std::size_t>(size));
            in.read(reinterpret_cast<char*>(bytes->data()), size);
        }
    }
    if (!in) {
        watermarkdata_ = std::make_shared<const std::vector<std::byte>>();
        feedback_.message("cannot read watermark file " + fajl);
        return false;
    }
    watermarkdata_ = std::move(bytes);
    return true;
}

bool Engine::loadwatermarkfile(const std::string& fajl) { return checkwatermarkfile(fajl) && readwatermarkfile(fajl); }

void Engine::addwatermarks(ScheduleTarget target) {
    if (!settings_.insertWatermark()) return;
    const audio::Handle mixer = target == ScheduleTarget::render ? rendermixer_ : previewmixer_;
    if (!watermarkdata_) watermarkdata_ = std::make_shared<const std::vector<std::byte>>();

    watermarkchannel_ = audio::openMemory(watermarkdata_);
    if (watermarkchannel_ == 0) {
        feedback_.errorBox("Can't Load File!", static_cast<int>(audio::lastError()));
        return;
    }
    watermarklength_ = channellength(watermarkchannel_);
    audio::freeChannel(watermarkchannel_);

    double t = std::max(0, settings_.insertAt());
    watermarkend_ = t + watermarklength_;
    while (t < sourcelength_) {
        // A copy that ends exactly at the source's end is kept.
        if (settings_.keepLength() && watermarkend_ > sourcelength_) break;
        if (target == ScheduleTarget::render && cancelled()) break;
        watermarkchannel_ = audio::openMemory(watermarkdata_);
        watermarkchannels_.push_back(watermarkchannel_);
        const std::uint64_t offset = audio::secondsToBytes(mixer, t);
        audio::addSource(mixer, watermarkchannel_, false, offset, 0);
        watermarkoffsets_.push_back(offset);
        // The interval is held at 1 or more so the loop always ends.
        t += std::clamp(settings_.repeatInterval(), 1, 3600);
        watermarkend_ = t + watermarklength_;
        if (!settings_.repeat()) break;
    }
    setwatermarkvolume(settings_.volume());
    setwatermarkpan(settings_.pan());
}

void Engine::setwatermarkvolume(double vol) {
    for (const audio::Handle copy : watermarkchannels_)
        audio::setVolume(copy, static_cast<float>(vol / 100));
}

void Engine::setwatermarkpan(double pan) {
    static const std::array<float, 9> table = randomPanTable();
    watermarkpans_.resize(watermarkchannels_.size());
    for (std::size_t i = 0; i < watermarkchannels_.size(); ++i) {
        double value = pan;
        if (settings_.randomPan()) {
            std::uniform_int_distribution<std::size_t> pick(0, table.size() - 1);
            value = table[pick(random_)];
        }
        watermarkpans_[i] = static_cast<float>(value / 10);
        audio::setPan(watermarkchannels_[i], watermarkpans_[i]);
    }
}

void Engine::destroychannels() {
    for (const audio::Handle copy : watermarkchannels_)
        audio::freeChannel(copy);
    watermarkchannels_.clear();
    watermarkoffsets_.clear();
    watermarkpans_.clear();
}

double Engine::channellength(audio::Handle chan) const {
    const std::uint64_t bytes = audio::length(chan);
    if (bytes == audio::invalidLength) return -1;
    return audio::bytesToSeconds(chan, bytes);
}

}  // namespace engine
