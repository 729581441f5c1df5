// SPDX-License-Identifier: GPL-3.0-or-later
// Reading a manifest entry by entry, none longer than a path can be.
#include "cli/manifest.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <vector>

namespace cli {

std::string readManifest(std::istream& in, char separator, const std::function<void(const std::string&)>& take) {
    // Room for the longest entry, a '\r' before a line end, and the terminating NUL: a
    // file with no separator at all (or /dev/zero) stops here instead of filling memory.
    std::vector<char> buffer(longestManifestEntry + 3);
    const auto room = static_cast<std::streamsize>(buffer.size() - 1);
    for (std::size_t number = 1;; ++number) {
        in.getline(buffer.data(), room + 1, separator);
        if (in.bad()) return std::strerror(errno);
        const bool ended = in.eof();
        const std::streamsize got = in.gcount();
        if (in.fail() && !ended)
            return "entry " + std::to_string(number) + " is longer than the system's path limit ("
                + std::to_string(longestManifestEntry) + " bytes)";
        // The separator, when there was one, is counted but not stored.
        std::size_t length = static_cast<std::size_t>(ended ? got : got - 1);
        if (separator == '\n' && length > 0 && buffer[length - 1] == '\r') --length;
        if (length > longestManifestEntry)
            return "entry " + std::to_string(number) + " is longer than the system's path limit ("
                + std::to_string(longestManifestEntry) + " bytes)";
        if (length > 0) take(std::string(buffer.data(), length));
        if (ended) return {};
    }
}

std::string readManifestFile(const std::string& path, char separator,
                             const std::function<void(const std::string&)>& take) {
    if (path == "-") {
        const std::string error = readManifest(std::cin, separator, take);
        return error.empty() ? "" : "cannot read manifest from standard input: " + error;
    }
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) return "cannot read manifest " + path + ": is a folder";
    std::ifstream file(path, std::ios::binary);
    if (!file) return "cannot read manifest " + path + ": " + std::strerror(errno);
    if (const std::string error = readManifest(file, separator, take); !error.empty())
        return "cannot read manifest " + path + ": " + error;
    return {};
}

}  // namespace cli
