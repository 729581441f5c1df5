// SPDX-License-Identifier: GPL-3.0-or-later
// Starts the program for one test on its own temporary folder.
#include "shell_fixture.h"

#include <QApplication>
#include <QDir>

namespace testing_support {

shell::AudioStartResult FakeAudioStartup::start() {
    ++starts;
    return result;
}

void FakeAudioStartup::stop() { ++stops; }

ShellFixture::ShellFixture(shell::AudioStartResult audioResult) {
    audio.result = audioResult;
    QDir(folder_.path()).mkdir(QStringLiteral("presets"));
    start();
}

ShellFixture::ShellFixture(const std::function<void(const QString& folder)>& prepare) {
    QDir(folder_.path()).mkdir(QStringLiteral("presets"));
    prepare(folder());
    start();
}

void ShellFixture::start() {
    auto& app = static_cast<QApplication&>(*QCoreApplication::instance());
    program_ = std::make_unique<shell::Program>(app, shell::ShellServices {folder(), dialogs, audio});
}

void ShellFixture::restart() {
    mainWindow().close();
    program_.reset();
    start();
}

ShellFixture::~ShellFixture() = default;

}  // namespace testing_support
