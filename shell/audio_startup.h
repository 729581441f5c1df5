// SPDX-License-Identifier: GPL-3.0-or-later
// Starting and stopping the preview's audio output for the window; tests substitute their own.
#pragma once

#include <string>

namespace shell {

class AudioStartup {
public:
    virtual ~AudioStartup() = default;
    // Opens the default output device at 44100 Hz and checks that the audio library's
    // major and minor version match the header's. Empty when the preview can play;
    // otherwise why not, in words for the user (the device is closed again). Rendering
    // needs no device either way.
    virtual std::string start();
    // Closes the output device; harmless when start() failed or never ran.
    virtual void stop();
};

}  // namespace shell
