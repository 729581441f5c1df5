// SPDX-License-Identifier: GPL-3.0-or-later
// Output naming: beside the source, in the output directory, or in a folder per source.
#include "engine/output_naming.h"

#include "files/temporary_file.h"
#include "settings/text_helpers.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace engine {

namespace {

namespace fs = std::filesystem;

// The file name of a path; the whole text when it names no folder, so a bare
// relative name keeps its name.
std::string fileName(const std::string& path) {
    return path.find('/') == std::string::npos ? path : settings::afterLast(path, "/");
}

// Only the file name goes into the folder's name, so /a/x.mp3 and /b/x.mp3 share one folder;
// planOutputs has to catch that clash before a run.
std::string perFileFolderOf(const RenderSettings& settings, const std::string& path) {
    return settings.outputDirectory + "/" + std::string(perFileFolderName(fileName(path)));
}

}  // namespace

std::string extensionOf(OutputFormat format) {
    switch (format) {
    case OutputFormat::mp3:
        return "mp3";
    case OutputFormat::ogg:
        return "ogg";
    case OutputFormat::aiff:
        return "aiff";
    // wav shares the return below with any value outside the enum, so every path gives an
    // extension.
    case OutputFormat::wav:
        break;
    }
    return "wav";
}

// The same-directory setting is tested first and wins over the two output-directory layouts. With
// suffix "-t" and extension "wav", /in/a.mp3 becomes /in/a-t.wav beside its source, or
// /out/a-t.wav in an output directory /out.
std::string outputPathOf(const RenderSettings& settings, const std::string& path, const std::string& ext) {
    const std::string tail = settings.suffix + "." + ext;
    if (settings.sameDirectory) return settings::beforeLast(path, ".") + tail;
    const std::string name = fileName(path);
    if (!settings.usesFolderPerFile()) return settings::beforeLast(settings.outputDirectory + "/" + name, ".") + tail;
    return settings::beforeLast(perFileFolderOf(settings, path) + "/" + name, ".") + tail;
}

// The copy keeps the source's full name and extension; the suffix goes on the output alone.
std::string sourceCopyPathOf(const RenderSettings& settings, const std::string& path) {
    return perFileFolderOf(settings, path) + "/" + fileName(path);
}

// runFilesOf makes this same choice for the plan. The two must agree, or the plan checks other
// paths than the render writes.
OutputFormat OutputNaming::renderFormat() const {
    const RenderSettings& settings = context_.settings();
    return settings.merge ? OutputFormat::wav : settings.outputFormat;
}

std::string OutputNaming::outputExtension() const { return extensionOf(renderFormat()); }

std::string OutputNaming::outputName(const std::string& path, const std::string& ext) const {
    return outputPathOf(context_.settings(), path, ext);
}

std::string OutputNaming::outputFile(const std::string& path, const std::string& ext) {
    const RenderSettings& settings = context_.settings();
    const std::string output = outputName(path, ext);
    if (!settings.usesFolderPerFile()) return output;
    const std::string folder = perFileFolderOf(settings, path);
    ::mkdir(folder.c_str(), 0777);  // an existing folder is used as it is
    // Opened without following a link: a link planted there would send the files elsewhere.
    const int opened = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    // The result of mkdir is not looked at: whether it made the folder, found one or failed, this
    // open decides, and errno comes from it.
    if (opened < 0) {
        context_.feedback().outputError(
            folder, errno == ELOOP || errno == ENOTDIR ? "it is not a folder" : std::strerror(errno));
        return {};
    }
    ::close(opened);
    context_.recordCreatedDir(folder);
    const std::string copy = sourceCopyPathOf(settings, path);
    std::error_code ec;
    // symlink_status looks at the entry itself, so even a link that leads nowhere counts as
    // present and no copy is made. A file that appears after this test is still kept, as
    // copySource places with createNew.
    if (!fs::exists(fs::symlink_status(copy, ec)) && copySource(path, copy)) context_.recordCreatedFile(copy);
    return output;
}

bool OutputNaming::copySource(const std::string& path, const std::string& copy) {
    std::string reason;
    std::optional<files::TemporaryFile> temporary = files::TemporaryFile::create(copy, reason);
    const int from = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (from < 0) reason = std::strerror(errno);
    // `copied` carries success from step to step. When either file could not be opened the loop is
    // passed over, and control still reaches the shared close and report below.
    bool copied = temporary && from >= 0;
    std::vector<char> block(1 << 16);
    while (copied) {
        const ssize_t got = ::read(from, block.data(), block.size());
        // A read interrupted by a signal moved no bytes, so it is simply tried again.
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) reason = std::strerror(errno);
        // Zero is the end of the file and the one good way out of the loop; a negative count is a
        // failure with its reason already set.
        if (got <= 0) {
            copied = got == 0;
            break;
        }
        // Only the bytes just read are written, as the last block is usually short. A failed write
        // ends the loop through its condition.
        copied = temporary->write({block.data(), static_cast<std::size_t>(got)}, reason);
    }
    if (from >= 0) ::close(from);
    // Tested in this order so that the final name is given only after the whole source was read
    // and written.
    copied = copied && temporary->putInPlace({.placement = files::Placement::createNew}, reason);
    // A copy that appeared meanwhile is someone else's: kept, and not ours to record.
    if (!copied && reason.find("exists") == std::string::npos) context_.feedback().outputError(copy, reason);
    return copied;
}

}  // namespace engine
