// SPDX-License-Identifier: GPL-3.0-or-later
// UTF-16 and UTF-8 decoding with replacement, encoding to UTF-16 LE, capped reading.
#include "settings/text_file.h"

#include "files/temporary_file.h"
#include "settings/text_helpers.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace settings {

namespace {

constexpr char32_t replacement = 0xFFFD;

// The code points of UTF-8 `bytes`; each byte of a malformed, overlong or surrogate
// sequence becomes U+FFFD.
std::u32string utf8CodePoints(std::string_view bytes) {
    std::u32string out;
    out.reserve(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        const std::size_t length = lead < 0x80 ? 1
            : (lead >> 5) == 0x6               ? 2
            : (lead >> 4) == 0xE               ? 3
            : (lead >> 3) == 0x1E              ? 4
                                               : 0;
        char32_t c = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
        bool valid = length != 0 && i + length <= bytes.size();
        for (std::size_t k = 1; valid && k < length; ++k) {
            const auto next = static_cast<unsigned char>(bytes[i + k]);
            valid = (next & 0xC0) == 0x80;
            c = (c << 6) | (next & 0x3F);
        }
        static constexpr char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
        valid = valid && c >= smallest[length] && c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF);
        out += valid ? c : replacement;
        i += valid ? length : 1;
    }
    return out;
}

std::u32string utf16CodePoints(std::string_view bytes, bool bigEndian) {
    std::u32string out;
    out.reserve(bytes.size() / 2);
    const std::size_t units = bytes.size() / 2;  // an odd last byte is half a unit: dropped
    auto unit = [&](std::size_t k) -> char32_t {
        const auto first = static_cast<unsigned char>(bytes[2 * k]);
        const auto second = static_cast<unsigned char>(bytes[2 * k + 1]);
        return bigEndian ? (first << 8) | second : (second << 8) | first;
    };
    for (std::size_t k = 0; k < units; ++k) {
        const char32_t u = unit(k);
        if (u >= 0xD800 && u <= 0xDBFF && k + 1 < units && unit(k + 1) >= 0xDC00 && unit(k + 1) <= 0xDFFF) {
            out += static_cast<char32_t>(0x10000 + ((u - 0xD800) << 10) + (unit(k + 1) - 0xDC00));
            ++k;
        } else {
            out += (u >= 0xD800 && u <= 0xDFFF) ? replacement : u;
        }
    }
    return out;
}

void appendUtf16Le(std::string& out, char32_t c) {
    auto put = [&](char32_t u) {
        out += static_cast<char>(u & 0xFF);
        out += static_cast<char>(u >> 8);
    };
    if (c < 0x10000) {
        put(c);
    } else {
        put(0xD800 + ((c - 0x10000) >> 10));
        put(0xDC00 + ((c - 0x10000) & 0x3FF));
    }
}

}  // namespace

std::vector<std::string> decodeLines(std::string_view bytes) {
    std::u32string text;
    if (bytes.starts_with("\xFF\xFE")) {
        text = utf16CodePoints(bytes.substr(2), false);
    } else if (bytes.starts_with("\xFE\xFF")) {
        text = utf16CodePoints(bytes.substr(2), true);
    } else {
        text = utf8CodePoints(bytes.starts_with("\xEF\xBB\xBF") ? bytes.substr(3) : bytes);
    }

    std::vector<std::string> lines;
    std::string line;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char32_t c = text[i];
        if (c == U'\r' || c == U'\n') {
            lines.push_back(std::move(line));
            line.clear();
            if (c == U'\r' && i + 1 < text.size() && text[i + 1] == U'\n') ++i;
        } else {
            appendUtf8(line, c);
        }
    }
    if (!line.empty()) lines.push_back(std::move(line));
    return lines;
}

std::string encodeLines(const std::vector<std::string>& lines) {
    std::string out = "\xFF\xFE";
    for (const std::string& line : lines) {
        for (const char32_t c : utf8CodePoints(line))
            appendUtf16Le(out, c);
        out.append("\r\0\n\0", 4);
    }
    return out;
}

int openRegularFile(const std::filesystem::path& path, std::string& reason) {
    // Without O_NONBLOCK, opening a FIFO waits for a writer that may never come.
    // O_NOCTTY: a terminal named here must not become the program's own.
    const int file = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (file < 0) {
        reason = std::strerror(errno);
        return -1;
    }
    struct stat status { };
    if (::fstat(file, &status) != 0) {
        reason = std::strerror(errno);
        ::close(file);
        return -1;
    }
    if (!S_ISREG(status.st_mode)) {
        reason = S_ISDIR(status.st_mode) ? "is a folder" : "not a regular file";
        ::close(file);
        return -1;
    }
    // Reads of a regular file never block; the flag only served the open.
    ::fcntl(file, F_SETFL, ::fcntl(file, F_GETFL) & ~O_NONBLOCK);
    return file;
}

std::optional<TextFileLines> readTextFile(const std::filesystem::path& path) {
    std::string reason;
    const int file = openRegularFile(path, reason);
    if (file < 0) return std::nullopt;
    std::string bytes(maxTextFileBytes + 1, '\0');
    std::size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::read(file, bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    ::close(file);
    bytes.resize(got);
    TextFileLines result;
    if (bytes.size() > maxTextFileBytes) {
        bytes.resize(maxTextFileBytes);
        result.truncated = true;
    }
    result.lines = decodeLines(bytes);
    // The cut may fall inside the last line; a piece of a line is not taken for one.
    if (result.truncated && !result.lines.empty()) result.lines.pop_back();
    return result;
}

bool writeTextFile(const std::filesystem::path& path, const std::vector<std::string>& lines) {
    // On disk before it takes the name, and as private or shared as the file it replaces.
    const files::PlaceOptions save {
        .placement = files::Placement::replace, .syncFirst = true, .keepReplacedMode = true};
    std::string reason;
    std::optional<files::TemporaryFile> file = files::TemporaryFile::create(path, reason);
    return file && file->write(encodeLines(lines), reason) && file->putInPlace(save, reason);
}

}  // namespace settings
