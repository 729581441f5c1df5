// Our temporaries' names: "NAME.<pid>-<hex>.part" and ".NAME.<pid>-<n>.merging.wav".
#include "files/temporary_names.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string_view>
#include <unistd.h>

namespace files {

namespace {

constexpr std::string_view partEnd = ".part";
constexpr std::string_view mergingEnd = ".merging.wav";

bool allOf(std::string_view text, bool (*accepted)(char)) {
    return !text.empty() && std::all_of(text.begin(), text.end(), accepted);
}
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isLowerHex(char c) { return isDigit(c) || (c >= 'a' && c <= 'f'); }

}  // namespace

std::string partName(const std::string& targetName) {
    std::random_device random;
    const unsigned long long bits = (static_cast<unsigned long long>(random()) << 32) | random();
    char tag[40];
    std::snprintf(tag, sizeof tag, ".%ld-%016llx", static_cast<long>(::getpid()), bits);
    return targetName + tag + std::string(partEnd);
}

std::string mergeIntermediatePath(const std::string& output) {
    static std::atomic<unsigned> counter {0};
    const std::filesystem::path path(output);
    const std::string name = "." + path.filename().string() + "." + std::to_string(::getpid()) + "-"
        + std::to_string(counter++) + std::string(mergingEnd);
    return (path.parent_path() / name).string();
}

std::optional<long> temporaryOwner(const std::string& fileName) {
    std::string_view name = fileName;
    const bool merging = name.starts_with('.') && name.ends_with(mergingEnd);
    if (merging)
        name = name.substr(1, name.size() - 1 - mergingEnd.size());
    else if (name.ends_with(partEnd))
        name.remove_suffix(partEnd.size());
    else
        return std::nullopt;
    const auto dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return std::nullopt;
    const std::string_view tag = name.substr(dot + 1);
    const auto dash = tag.find('-');
    if (dash == std::string_view::npos) return std::nullopt;
    const std::string_view pid = tag.substr(0, dash);
    const std::string_view counter = tag.substr(dash + 1);
    if (!allOf(pid, isDigit) || pid.size() > 9 || counter.size() > 32) return std::nullopt;
    if (!allOf(counter, merging ? isDigit : isLowerHex)) return std::nullopt;
    const long owner = std::stol(std::string(pid));
    if (owner <= 0) return std::nullopt;
    return owner;
}

}  // namespace files
