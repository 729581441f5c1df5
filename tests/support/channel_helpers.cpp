// SPDX-License-Identifier: GPL-3.0-or-later
// The audio library's channels in tests.
#include "channel_helpers.h"

#include <memory>
#include <utility>

namespace testing_support {

// Moves the vector into shared const storage, so the samples are not copied and the bytes live as
// long as some holder keeps the pointer.
audio::SharedBytes shareBytes(std::vector<std::byte> bytes) {
    return std::make_shared<const std::vector<std::byte>>(std::move(bytes));
}

// `blockBytes` counts bytes and must be even, since the buffer holds blockBytes / 2 samples: 10000
// bytes make room for 5000.
std::vector<std::int16_t> drainMixer(audio::Handle mixer, std::size_t blockBytes) {
    std::vector<std::int16_t> out;
    std::vector<std::int16_t> block(blockBytes / 2);
    for (;;) {
        const std::int64_t got = audio::getData(mixer, block.data(), blockBytes);
        // What came before a failed pull is still returned.
        if (got <= 0) break;
        out.insert(out.end(), block.begin(), block.begin() + got / 2);
    }
    return out;
}

std::vector<float> drainStream(audio::Handle stream) {
    std::vector<float> out;
    std::vector<float> block(4096);
    for (;;) {
        // Sizes go in and come back in bytes, four per float: 4096 samples ask for 16384.
        const std::int64_t got = audio::getData(stream, block.data(), block.size() * 4);
        if (got <= 0) break;
        out.insert(out.end(), block.begin(), block.begin() + got / 4);
    }
    return out;
}

}  // namespace testing_support
