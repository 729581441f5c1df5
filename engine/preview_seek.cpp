// The seek of a preview: the source moved, the copies detached and laid out again.
#include "engine/preview_seek.h"

#include "audio/audio.h"

#include <cmath>

namespace engine {

bool seekPreview(Engine& engine, double fraction) {
    const audio::Handle source = engine.sourceChannel();
    const audio::Handle mixer = engine.previewMixer();
    const std::uint64_t total = audio::secondsToBytes(source, engine.sourceLength());
    if (total == audio::invalidLength) return false;
    const double rounded = std::nearbyint(fraction * static_cast<double>(total));
    const std::uint64_t target = rounded > 0 ? static_cast<std::uint64_t>(rounded) : 0;
    const double seek = audio::bytesToSeconds(source, target);

    const audio::MixerHold hold(mixer);
    audio::setPosition(source, target);
    const auto& copies = engine.copies();
    const auto& offsets = engine.copyOffsets();
    for (std::size_t i = 0; i < copies.size() && i < offsets.size(); ++i) {
        audio::removeSource(copies[i]);
        const double start = audio::bytesToSeconds(mixer, offsets[i]);
        if (!(seek < start)) continue;
        // A copy that had begun before a backward seek sounds again from its beginning.
        audio::setPosition(copies[i], 0);
        audio::addSource(mixer, copies[i], false, audio::secondsToBytes(mixer, start - seek), 0);
    }
    return true;
}

}  // namespace engine
