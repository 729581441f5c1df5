// SPDX-License-Identifier: GPL-3.0-or-later
// Case folding of names, and the probe that tells whether a folder folds case.
#include "engine/folder_case.h"

#include "settings/text_helpers.h"

#include <cstdint>
#include <fcntl.h>
#include <locale>
#include <optional>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace engine {

using settings::appendUtf8;

namespace {

// The code points of UTF-8 `text`; nothing when it is not well-formed UTF-8.
std::optional<std::u32string> decodeUtf8(std::string_view text) {
    std::u32string points;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The lead byte's high bits give the sequence length. A stray continuation byte (0x80 to
        // 0xbf) or one from 0xf8 up gives 0 and is refused below.
        const std::size_t length = lead < 0x80 ? 1
            : (lead >> 5) == 0x6               ? 2
            : (lead >> 4) == 0xe               ? 3
            : (lead >> 3) == 0x1e              ? 4
                                               : 0;
        if (length == 0 || i + length > text.size()) return std::nullopt;
        // The mask keeps the lead's payload bits, 0x1f for two bytes. For 0xc3 0x89 the lead gives
        // 3, and the next byte makes it (3 << 6) | 9 = 0xc9.
        char32_t point = length == 1 ? lead : lead & (0x7f >> length);
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next >> 6) != 0x2) return std::nullopt;
            point = (point << 6) | (next & 0x3f);
        }
        // Indexed by length, the smallest point that needs that many bytes: 0xc0 0x80 decodes to
        // 0, below 0x80, and is refused as overlong.
        constexpr char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
        if (point < least[length] || point > 0x10ffff || (point >= 0xd800 && point <= 0xdfff)) return std::nullopt;
        points.push_back(point);
        i += length;
    }
    return points;
}

char asciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The letter tables of the system's UTF-8 locale; nothing where it has none.
const std::ctype<wchar_t>* unicodeLetters() {
    // Static because the facet returned below belongs to this locale, so the pointer stays valid
    // between calls.
    static const std::optional<std::locale> utf8 = []() -> std::optional<std::locale> {
        try {
            return std::locale("C.UTF-8");
        } catch (const std::runtime_error&) {
            return std::nullopt;
        }
    }();
    return utf8 ? &std::use_facet<std::ctype<wchar_t>>(*utf8) : nullptr;
}

}  // namespace

std::string foldedName(std::string_view name) {
    std::string folded;
    const std::optional<std::u32string> points = decodeUtf8(name);
    const std::ctype<wchar_t>* letters = unicodeLetters();
    // In this fallback the bytes from 0x80 up pass through unchanged, so accented letters that
    // differ in case stay different.
    if (!points || !letters) {
        for (const char c : name)
            folded += asciiLower(c);
        return folded;
    }
    for (const char32_t point : *points)
        appendUtf8(folded, static_cast<char32_t>(letters->tolower(static_cast<wchar_t>(point))));
    return folded;
}

bool folderFoldsCase(const std::string& folder) {
    // Every later step goes through this descriptor, so all of them act on the same folder even if
    // its path is renamed meanwhile.
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return false;
    std::random_device random;
    std::string probe = ".sonoglyph-case-probe-";
    // Letters only, so that each random character has a different upper-case form.
    for (int i = 0; i < 16; ++i)
        probe += "abcdefghijklmnop"[random() % 16];
    bool folds = false;
    // O_EXCL makes a name already taken fail instead of opening someone's file; the answer is then
    // false.
    const int file = ::openat(dir, probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    struct stat made { };
    if (file >= 0 && ::fstat(file, &made) == 0) {
        std::string upper = probe;
        for (char& c : upper)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        struct stat seen { };
        // The upper-case name was never created, so finding it means that the folder matched it to
        // the probe.
        folds = ::fstatat(dir, upper.c_str(), &seen, AT_SYMLINK_NOFOLLOW) == 0;
        // Removed only while the name still holds the file made here.
        struct stat now { };
        if (::fstatat(dir, probe.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 && now.st_dev == made.st_dev
            && now.st_ino == made.st_ino)
            ::unlinkat(dir, probe.c_str(), 0);
    }
    if (file >= 0) ::close(file);
    ::close(dir);
    return folds;
}

}  // namespace engine
