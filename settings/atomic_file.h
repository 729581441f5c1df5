// Replacing a file's content in one step: the bytes go to a temporary file beside it,
// which is renamed over the old one only when every byte arrived.
#pragma once

#include <filesystem>
#include <functional>
#include <string_view>

namespace settings {

// Writes `bytes` to an open file descriptor; false when not all of them arrived.
using ByteWriter = std::function<bool(int descriptor, std::string_view bytes)>;

// Writes all of `bytes`, retrying short writes; false on any error.
bool writeAllBytes(int descriptor, std::string_view bytes);

// Replaces the content of `target` with `bytes`: a temporary file in the same folder is
// written through `write`, flushed to disk and renamed over `target`. False when the
// folder is missing or unwritable, a write fails or the disk is full; then `target` is
// left exactly as it was and no temporary file remains. A new file gets the mode any
// new file gets under the umask; a replaced file keeps its own.
bool replaceFileContent(const std::filesystem::path& target, std::string_view bytes,
                        const ByteWriter& write = writeAllBytes);

}  // namespace settings
