// Output naming: beside the source, in the output directory, or in a folder per source.
#include "engine/output_naming.h"

#include "settings/text_helpers.h"

#include <filesystem>

namespace engine {

namespace {

namespace fs = std::filesystem;

// The file name of a path; the whole text when it names no folder, so a bare
// relative name keeps its name.
std::string fileName(const std::string& path) {
    return path.find('/') == std::string::npos ? path : settings::afterLast(path, "/");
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
    case OutputFormat::wav:
        break;
    }
    return "wav";
}

OutputFormat OutputNaming::renderFormat() const {
    const RenderSettings& settings = context_.settings();
    return settings.merge ? OutputFormat::wav : settings.outputFormat;
}

std::string OutputNaming::outputExtension() const { return extensionOf(renderFormat()); }

std::string OutputNaming::outputName(const std::string& path, const std::string& ext) const {
    const RenderSettings& settings = context_.settings();
    const std::string tail = settings.suffix + "." + ext;
    if (settings.sameDirectory) return settings::beforeLast(path, ".") + tail;
    const std::string dir = settings.outputDirectory;
    const std::string name = fileName(path);
    if (!settings.usesFolderPerFile()) return settings::beforeLast(dir + "/" + name, ".") + tail;
    const std::string folder = dir + "/" + std::string(perFileFolderName(name));
    return settings::beforeLast(folder + "/" + name, ".") + tail;
}

std::string OutputNaming::outputFile(const std::string& path, const std::string& ext) {
    const RenderSettings& settings = context_.settings();
    if (settings.usesFolderPerFile()) {
        const std::string name = fileName(path);
        const std::string folder = settings.outputDirectory + "/" + std::string(perFileFolderName(name));
        std::error_code ec;
        fs::create_directory(folder, ec);  // an existing folder is used as it is
        context_.recordCreatedDir(folder);
        const std::string copy = folder + "/" + name;
        if (!fs::exists(copy, ec)) {
            if (fs::copy_file(path, copy, fs::copy_options::none, ec)) {
                context_.recordCreatedFile(copy);
            } else if (ec && ec != std::errc::file_exists) {
                fs::remove(copy, ec);  // never leave a half-made copy behind
            }
        }
    }
    return outputName(path, ext);
}

}  // namespace engine
