// SPDX-License-Identifier: GPL-3.0-or-later
// Starting and stopping the audio library for the window; tests substitute their own.
#pragma once

namespace shell {

enum class AudioStartResult { ok, initFailed, wrongVersion };

class AudioStartup {
public:
    virtual ~AudioStartup() = default;
    // Opens the default output device at 44100 Hz, then checks that the library's major
    // and minor version match the header's, closing the device again when they do not.
    // initFailed or wrongVersion on failure (the caller shows the error box and ends
    // the program).
    virtual AudioStartResult start();
    // Closes the output device; harmless when start() failed or never ran.
    virtual void stop();
};

}  // namespace shell
