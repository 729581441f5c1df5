// SPDX-License-Identifier: GPL-3.0-or-later
// Sonoglyph's desktop program.
#include "shell/audio_startup.h"
#include "shell/dialogs.h"
#include "shell/program.h"
#include "shell/program_folder.h"
#include "shell/quit_on_signals.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // Dialogs and audio come before the program so they outlive it: locals are destroyed in
    // reverse order, and the window's services hold both by reference.
    shell::QtDialogs dialogs;
    shell::AudioStartup audio;
    shell::Program program(app, {shell::resolveProgramFolder(QCoreApplication::applicationDirPath()), dialogs, audio});
    shell::QuitOnSignals quitOnSignals(program.mainWindow());
    // Drops the program's own name: arguments {"app", "a.wav"} become {"a.wav"}.
    return program.run(QCoreApplication::arguments().mid(1));
}
