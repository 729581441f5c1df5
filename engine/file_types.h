// Which files Sonoglyph takes as sources and watermarks: the window's list and the
// command line accept exactly the same ones.
#pragma once

#include <string>

namespace engine {

// True for names ending in ".wav", ".aiff", ".aif", ".mp3" or ".ogg", in any letter case.
bool validFileType(const std::string& path);

}  // namespace engine
