// SPDX-License-Identifier: GPL-3.0-or-later
// The audio output's start for the window: the device opened, then the version agreed.
#include "shell/audio_startup.h"

#include "audio/audio.h"

namespace shell {

namespace {
constexpr std::uint32_t majorMinor(std::uint32_t version) { return version >> 16; }
}  // namespace

std::string AudioStartup::start() {
    if (!audio::init(44100)) {
        const std::string reason = audio::deviceFailure();
        return reason.empty() ? std::string("no audio output device") : reason;
    }
    if (majorMinor(audio::version()) != majorMinor(audio::headerVersion)) {
        audio::shutdown();
        return "the audio library's version does not match the program's";
    }
    return {};
}

void AudioStartup::stop() { audio::shutdown(); }

}  // namespace shell
