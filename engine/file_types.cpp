// SPDX-License-Identifier: GPL-3.0-or-later
// The accepted audio file types, by extension.
#include "engine/file_types.h"

#include "engine/setting_lists.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace engine {

bool validFileType(const std::string& path) {
    std::string name = std::filesystem::path(path).filename().string();
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    // The strict size test refuses a name that is nothing but an extension. Only the name has been
    // lowered, so an entry of acceptedExtensions can match only when it is itself in lower case.
    return std::any_of(acceptedExtensions.begin(), acceptedExtensions.end(),
                       [&](std::string_view ext) { return name.size() > ext.size() && name.ends_with(ext); });
}

}  // namespace engine
