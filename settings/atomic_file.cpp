// Temporary file, fsync, rename: a crash or a full disk never leaves half a file.
#include "settings/atomic_file.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <random>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace settings {

namespace {

// A new file beside `target` that no one else has opened; -1 when none can be made.
// Created with mode 0666 so the umask applies as it does to any new file.
int createTemporaryBeside(const std::filesystem::path& target, std::string& name) {
    std::random_device random;
    for (int attempt = 0; attempt < 16; ++attempt) {
        char tag[16];
        std::snprintf(tag, sizeof tag, ".%08x~", static_cast<unsigned>(random()));
        name = target.string() + tag;
        const int descriptor = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (descriptor >= 0 || errno != EEXIST) return descriptor;
    }
    return -1;
}

}  // namespace

bool writeAllBytes(int descriptor, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

bool replaceFileContent(const std::filesystem::path& target, std::string_view bytes, const ByteWriter& write) {
    std::string temporary;
    const int descriptor = createTemporaryBeside(target, temporary);
    if (descriptor < 0) return false;

    struct stat existing { };
    bool done = true;
    if (::stat(target.c_str(), &existing) == 0) done = ::fchmod(descriptor, existing.st_mode & 07777) == 0;
    done = done && write(descriptor, bytes) && ::fsync(descriptor) == 0;
    done = ::close(descriptor) == 0 && done;
    done = done && ::rename(temporary.c_str(), target.c_str()) == 0;
    if (!done) ::unlink(temporary.c_str());
    return done;
}

}  // namespace settings
