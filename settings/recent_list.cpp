// SPDX-License-Identifier: GPL-3.0-or-later
// Ordering and the list file.
#include "settings/recent_list.h"

#include "settings/text_file.h"

#include <algorithm>

namespace settings {

namespace {

// Lowers only the bytes A to Z. The bytes of accented letters in UTF-8 pass unchanged, so É and é
// stay different whatever the locale.
std::string foldedCase(const std::string& text) {
    std::string folded = text;
    for (char& c : folded) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return folded;
}

// The exact comparison settles names that fold alike: "B.wav" goes before "b.wav", since 'B' is
// the smaller byte.
bool alphabeticallyBefore(const std::string& a, const std::string& b) {
    const std::string foldedA = foldedCase(a), foldedB = foldedCase(b);
    return foldedA != foldedB ? foldedA < foldedB : a < b;
}

}  // namespace

bool RecentList::add(const std::string& path) {
    if (path.empty()) return false;
    // The search needs entries_ already sorted by this same order, which holds because entries are
    // inserted only here.
    const auto place = std::lower_bound(entries_.begin(), entries_.end(), path, alphabeticallyBefore);
    if (place != entries_.end() && *place == path) return false;
    entries_.insert(place, path);
    return true;
}

bool RecentList::load(const std::filesystem::path& path) {
    entries_.clear();
    const std::optional<TextFileLines> file = readTextFile(path);
    if (!file) return false;
    // Going through add sorts and deduplicates a file in any order.
    for (const std::string& line : file->lines)
        add(line);
    return true;
}

bool RecentList::save(const std::filesystem::path& path) const { return writeTextFile(path, entries_); }

}  // namespace settings
