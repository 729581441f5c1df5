// SPDX-License-Identifier: GPL-3.0-or-later
// A temporary folder per test.
#include "temp_dir.h"

#include <atomic>
#include <system_error>

#include <unistd.h>

namespace testing_support {

TempDir::TempDir() {
    // Process id and a counter keep parallel test processes and threads apart.
    static std::atomic<int> counter {0};
    path_ = std::filesystem::temp_directory_path()
        / ("sonoglyph-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    // A folder left by a crashed run under the same process id would mix old files in.
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path_, ec);
}

}  // namespace testing_support
