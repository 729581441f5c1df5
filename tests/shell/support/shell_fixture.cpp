// Starts the program for one test on its own temporary folder.
#include "shell_fixture.h"

#include <QApplication>
#include <QDir>

namespace testing_support {

engine::AudioStartResult FakeAudioStartup::start() {
    ++starts;
    return result;
}

void FakeAudioStartup::stop() { ++stops; }

ShellFixture::ShellFixture(engine::AudioStartResult audioResult) {
    audio.result = audioResult;
    QDir(folder_.path()).mkdir(QStringLiteral("presets"));
    auto& app = static_cast<QApplication&>(*QCoreApplication::instance());
    program_ = std::make_unique<shell::Program>(app, shell::ShellServices {folder(), dialogs, audio});
}

ShellFixture::~ShellFixture() = default;

}  // namespace testing_support
