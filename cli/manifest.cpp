// Reading a manifest entry by entry.
#include "cli/manifest.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>

namespace cli {

bool readManifest(std::istream& in, char separator, const std::function<void(const std::string&)>& take) {
    std::string entry;
    while (std::getline(in, entry, separator)) {
        if (separator == '\n' && !entry.empty() && entry.back() == '\r') entry.pop_back();
        if (!entry.empty()) take(entry);
    }
    return !in.bad();
}

std::string readManifestFile(const std::string& path, char separator,
                             const std::function<void(const std::string&)>& take) {
    if (path == "-") return readManifest(std::cin, separator, take) ? "" : "cannot read manifest from standard input";
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) return "cannot read manifest " + path + ": is a folder";
    std::ifstream file(path, std::ios::binary);
    if (!file) return "cannot read manifest " + path + ": " + std::strerror(errno);
    if (!readManifest(file, separator, take)) return "cannot read manifest " + path + ": " + std::strerror(errno);
    return {};
}

}  // namespace cli
