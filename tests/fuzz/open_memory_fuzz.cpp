// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target: open arbitrary bytes as audio in memory, read, seek and mix a little.
#include "audio/audio.h"

#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto bytes = std::make_shared<std::vector<std::byte>>(size);
    if (size) std::memcpy(bytes->data(), data, size);
    const audio::Handle stream = audio::openMemory(bytes);
    if (stream == 0) return 0;
    std::vector<float> block(4096);
    for (int i = 0; i < 4 && audio::getData(stream, block.data(), block.size() * 4) > 0; ++i) { }
    const std::uint64_t length = audio::length(stream);
    audio::setPosition(stream, length / 2);
    audio::getData(stream, block.data(), block.size() * 4);
    audio::setPosition(stream, 0);
    // Through a mixer of another rate and channel count, so conversion runs too.
    const audio::Handle mixer = audio::createMixer(11025, 1, audio::MixerMode::decodeOnly);
    audio::addSource(mixer, stream, false, 100);
    std::vector<std::int16_t> out(2048);
    for (int i = 0; i < 4 && audio::getData(mixer, out.data(), out.size() * 2) > 0; ++i) { }
    audio::freeChannel(mixer);
    audio::freeChannel(stream);
    return 0;
}

// libsndfile 1.2.0 leaks its Vorbis info when an Ogg stream fails to open; not ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:vorbis_info_init\n"; }
