// SPDX-License-Identifier: GPL-3.0-or-later
// Which files Sonoglyph takes as sources and watermarks: the window's list and the
// command line accept exactly the same ones.
#pragma once

#include <string>

namespace engine {

// True for names ending in one of acceptedExtensions (setting_lists.h), in any letter case.
bool validFileType(const std::string& path);

}  // namespace engine
