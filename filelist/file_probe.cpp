// SPDX-License-Identifier: GPL-3.0-or-later
// Lengths through the audio library (the header and frame count only) and dates
// through statx, which knows the birth time on the file systems that keep one.
#include "filelist/file_probe.h"

#include "audio/audio.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <climits>
#include <cmath>
#include <fcntl.h>

namespace filelist {

int probeLengthMs(const std::string& path) {
    const audio::Handle stream = audio::openFile(path);
    if (stream == 0) return 0;
    const double seconds = audio::bytesToSeconds(stream, audio::length(stream));
    audio::freeChannel(stream);
    if (!(seconds > 0)) return 0;
    // The default rounding mode rounds halves to even.
    return static_cast<int>(std::min(std::nearbyint(seconds), static_cast<double>(INT_MAX / 1000))) * 1000;
}

EntryStatus entryStatus(const std::string& path) {
    EntryStatus status;
#if defined(STATX_BTIME)
    struct statx info { };
    if (statx(AT_FDCWD, path.c_str(), 0, STATX_TYPE | STATX_INO | STATX_BTIME | STATX_MTIME, &info) != 0) return status;
    const mode_t mode = info.stx_mode;
    status.identity = {makedev(info.stx_dev_major, info.stx_dev_minor), info.stx_ino};
    const auto& time = (info.stx_mask & STATX_BTIME) ? info.stx_btime : info.stx_mtime;
    status.createdMs = time.tv_sec * 1000LL + time.tv_nsec / 1000000;
#else
    struct stat info { };
    if (stat(path.c_str(), &info) != 0) return status;
    const mode_t mode = info.st_mode;
    status.identity = {info.st_dev, info.st_ino};
    status.createdMs = info.st_mtime * 1000LL;
#endif
    status.kind = S_ISDIR(mode) ? EntryStatus::Kind::folder
        : S_ISREG(mode)         ? EntryStatus::Kind::file
                                : EntryStatus::Kind::other;
    return status;
}

QDateTime modificationTime(const std::string& path) {
    struct stat info { };
    if (stat(path.c_str(), &info) != 0) return {};
    QDateTime local = QDateTime::fromSecsSinceEpoch(info.st_mtime);
    const int oddSecond = local.time().second() % 2;
    return local.addSecs(-oddSecond);
}

}  // namespace filelist
