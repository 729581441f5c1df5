// SPDX-License-Identifier: GPL-3.0-or-later
// Where the program keeps settings.ini, the recent lists, presets and watermarks.
#pragma once

#include <QString>

namespace shell {

// The executable's folder when a file can be created in it (a portable install, the
// build tree) and it is no installed program's folder, otherwise
// $XDG_CONFIG_HOME/sonoglyph (default ~/.config/sonoglyph), created if missing.
// Always ends with "/". Falls back to the executable's folder when the per-user
// folder cannot be created either.
QString resolveProgramFolder(const QString& executableFolder);

// True when `folder` is the bin folder of an installed Sonoglyph (its menu entry sits
// in the share folder beside it): shared by the machine's users even where one of them
// can write to it (root, an install under ~/.local).
bool isInstalledProgramFolder(const QString& folder);

// True when a file can be created and removed in `folder`.
bool folderIsWritable(const QString& folder);

}  // namespace shell
