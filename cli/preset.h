// SPDX-License-Identifier: GPL-3.0-or-later
// Options from a preset or a settings.ini written by the window: every stored setting
// becomes the settings' value before the command line's own options are read.
#pragma once

#include "cli/options.h"

#include <string>

namespace cli {

// Sets `options.settings` from the preset at `path`. What the file holds but the command
// line cannot take (unknown keys, values out of a control's reach) goes to
// `options.presetNotes` with the reason: notes on the settings, not sources passed over.
// Returns an error text (a settings error) when the file cannot be read at all or is not
// a regular file (a FIFO, a device, a folder), else the empty text.
std::string readPreset(const std::string& path, Options& options);

}  // namespace cli
