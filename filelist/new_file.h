// SPDX-License-Identifier: GPL-3.0-or-later
// A file on its way into the list: where it is and, for scanned files, when it was created.
#pragma once

#include <QDateTime>

#include <string>

namespace filelist {

struct NewFile {
    std::string path;   // full path, the file system's own bytes
    QDateTime created;  // invalid: the row shows the modification time instead
};

// A file measured and ready to become a row.
struct ProbedFile {
    NewFile file;
    int lengthMs = 0;  // whole seconds; 0 when the file cannot be opened
};

}  // namespace filelist
