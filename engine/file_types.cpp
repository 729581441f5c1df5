// The accepted audio file types, by extension.
#include "engine/file_types.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace engine {

bool validFileType(const std::string& path) {
    std::string name = std::filesystem::path(path).filename().string();
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    for (const std::string ext : {".wav", ".aiff", ".aif", ".mp3", ".ogg"}) {
        if (name.size() > ext.size() && name.ends_with(ext)) return true;
    }
    return false;
}

}  // namespace engine
