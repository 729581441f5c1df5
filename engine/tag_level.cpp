// The copies' level relative to each source: integrated loudness of the source and of
// the watermark (measured once per watermark), the difference made up in the copies'
// volume, with the volume setting on top.
#include "engine/engine.h"

#include "audio/loudness.h"

#include <cmath>
#include <cstdio>

namespace engine {

namespace {

std::optional<double> loudnessOf(audio::Handle stream) {
    const auto loudness = audio::integratedLoudness(stream);
    audio::freeChannel(stream);
    return loudness;
}

}  // namespace

void Engine::setCopyLevelRelativeTo(const std::string& path, double relativeLu) {
    // Nothing of an earlier source may pass for this one's.
    sourceLoudness_.reset();
    copyGainDb_.reset();
    if (copies_.empty()) return;
    if (measuredWatermark_ != watermarkData_.get()) {
        watermarkLoudness_ = loudnessOf(audio::openMemory(watermarkData_));
        measuredWatermark_ = watermarkData_.get();
    }
    sourceLoudness_ = loudnessOf(audio::openFile(path));
    if (!sourceLoudness_ || !watermarkLoudness_) {
        feedback_.message(path + ": " + (sourceLoudness_ ? "the watermark" : "the source")
                          + " has no measurable loudness; the copies keep the volume setting");
        return;
    }
    copyGainDb_ = *sourceLoudness_ + relativeLu - *watermarkLoudness_;
    double volume = settings_.volume * std::pow(10.0, *copyGainDb_ / 20);
    // Copies go up to 5x; past that the gain recorded is the one they really get.
    constexpr double loudestVolume = volumeRange.max;
    if (volume > loudestVolume) {
        const double shortfall = 20 * std::log10(volume / loudestVolume);
        *copyGainDb_ -= shortfall;
        volume = loudestVolume;
        char text[32];
        std::snprintf(text, sizeof text, "%.1f", shortfall);
        feedback_.message(path + ": the copies stop at 5x volume, " + text + " dB under the tag level");
    }
    setCopyVolume(volume);
}

}  // namespace engine
