// SPDX-License-Identifier: GPL-3.0-or-later
// A started program on a fresh temporary program folder, with recorded dialogs and an
// audio start-up whose answer the test chooses.
#pragma once

#include "recording_dialogs.h"

#include "shell/audio_startup.h"
#include "shell/component_names.h"
#include "shell/program.h"

#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace testing_support {

class FakeAudioStartup final : public shell::AudioStartup {
public:
    int starts = 0;
    int stops = 0;
    std::string start() override;
    void stop() override;
};

class ShellFixture {
public:
    // Creates the program folder (with an empty "presets" folder, as installed) and
    // runs the program's start with an audio output that opens.
    ShellFixture();
    // The same with the program's own audio start (SDL), for tests of the real device.
    explicit ShellFixture(shell::AudioStartup& realAudio);
    // The same, with `prepare` putting files into the program folder before the start.
    explicit ShellFixture(const std::function<void(const QString& folder)>& prepare);
    ~ShellFixture();

    // Closes the window (saving the settings) and starts a new program on the same folder.
    void restart();

    QString folder() const { return folder_.path() + QStringLiteral("/"); }
    shell::Program& program() { return *program_; }
    shell::MainWindow& mainWindow() { return program_->mainWindow(); }
    RecordingDialogs dialogs;
    FakeAudioStartup audio;

    // A control of the main window by its role, or by its component name; null when missing.
    template <typename Widget> Widget* find(shell::MainControl role) {
        return mainWindow().findChild<Widget*>(shell::objectNameOf(role));
    }
    template <typename Widget> Widget* find(const char* name) {
        return mainWindow().findChild<Widget*>(QString::fromLatin1(name));
    }

private:
    void start();

    QTemporaryDir folder_;
    shell::AudioStartup* audioStartup_ = &audio;
    std::unique_ptr<shell::Program> program_;
};

}  // namespace testing_support
