// SPDX-License-Identifier: GPL-3.0-or-later
// The audio library's start for the window: the device opened, then the version agreed.
#include "shell/audio_startup.h"

#include "audio/audio.h"

namespace shell {

namespace {
constexpr std::uint32_t majorMinor(std::uint32_t version) { return version >> 16; }
}  // namespace

AudioStartResult AudioStartup::start() {
    if (!audio::init(44100)) return AudioStartResult::initFailed;
    if (majorMinor(audio::version()) != majorMinor(audio::headerVersion)) {
        audio::shutdown();
        return AudioStartResult::wrongVersion;
    }
    return AudioStartResult::ok;
}

void AudioStartup::stop() { audio::shutdown(); }

}  // namespace shell
