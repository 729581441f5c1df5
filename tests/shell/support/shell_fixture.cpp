// SPDX-License-Identifier: GPL-3.0-or-later
// Starts the program for one test on its own temporary folder.
#include "shell_fixture.h"

#include <QApplication>
#include <QDir>

namespace testing_support {

std::string FakeAudioStartup::start() {
    ++starts;
    return {};
}

void FakeAudioStartup::stop() { ++stops; }

ShellFixture::ShellFixture() {
    QDir(folder_.path()).mkdir(QStringLiteral("presets"));
    start();
}

ShellFixture::ShellFixture(shell::AudioStartup& realAudio) : audioStartup_(&realAudio) {
    QDir(folder_.path()).mkdir(QStringLiteral("presets"));
    start();
}

ShellFixture::ShellFixture(const std::function<void(const QString& folder)>& prepare) {
    QDir(folder_.path()).mkdir(QStringLiteral("presets"));
    // Runs after "presets" exists, so the callback can put files in there, and before the program
    // first reads the folder.
    prepare(folder());
    start();
}

void ShellFixture::start() {
    auto& app = static_cast<QApplication&>(*QCoreApplication::instance());
    program_ = std::make_unique<shell::Program>(app, shell::ShellServices {folder(), dialogs, *audioStartup_});
}

// The old program is destroyed before start() builds the next; otherwise both would exist for a
// moment on one folder. Pointers from find() are invalid afterwards, while recorded dialogs and
// audio counts carry on.
void ShellFixture::restart() {
    mainWindow().close();
    program_.reset();
    start();
}

// Members go in reverse order of declaration: the program first, then its folder, then the audio
// and dialogs it refers to.
ShellFixture::~ShellFixture() = default;

}  // namespace testing_support
