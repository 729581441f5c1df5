// SPDX-License-Identifier: GPL-3.0-or-later
// A Sink over a file on disk: buffered writes, seeks for header rewrites, checked close.
#include "audio/encoder.h"

#include <cstdio>
#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

namespace audio::detail {
namespace {

class FileSink final : public Sink {
public:
    explicit FileSink(std::FILE* file) : file_(file) { }
    FileSink(const FileSink&) = delete;
    FileSink& operator=(const FileSink&) = delete;

    // An unclosed sink still releases its file; errors no longer have anyone to go to.
    ~FileSink() override {
        if (file_) std::fclose(file_);
    }

    bool write(const void* data, std::size_t bytes) override {
        if (!usable()) return false;
        if (bytes != 0 && std::fwrite(data, 1, bytes, file_) != bytes) failed_ = true;
        return !failed_;
    }

    bool seek(std::uint64_t offset) override {
        if (!usable()) return false;
        if (offset > static_cast<std::uint64_t>(maxOffset) || fseeko(file_, static_cast<off_t>(offset), SEEK_SET) != 0)
            failed_ = true;
        return !failed_;
    }

    // A full disk often shows only here, when the buffer is flushed.
    bool close() override {
        if (!file_) return false;
        const bool flushed = std::fflush(file_) == 0;
        const bool closed = std::fclose(file_) == 0;
        file_ = nullptr;
        return flushed && closed && !failed_;
    }

private:
    static constexpr off_t maxOffset = ~(off_t {1} << (sizeof(off_t) * 8 - 1));

    bool usable() const { return file_ && !failed_; }

    std::FILE* file_;
    bool failed_ = false;  // sticky: a file with a lost write is never reported complete
};

}  // namespace

namespace {

std::unique_ptr<Sink> sinkOver(std::FILE* file, ErrorCode& error) {
    if (!file) {
        error = ErrorCode::unwritable;
        return nullptr;
    }
    // Encoders write in blocks of a few kilobytes; a larger buffer saves system calls.
    std::setvbuf(file, nullptr, _IOFBF, 1 << 16);
    return std::make_unique<FileSink>(file);
}

}  // namespace

std::unique_ptr<Sink> openFileSink(const std::filesystem::path& path, ErrorCode& error) {
    return sinkOver(std::fopen(path.c_str(), "wb"), error);
}

std::unique_ptr<Sink> openFileSink(int descriptor, ErrorCode& error) {
    const int own = ::fcntl(descriptor, F_DUPFD_CLOEXEC, 0);
    if (own < 0) return sinkOver(nullptr, error);
    std::FILE* file = ::fdopen(own, "wb");
    if (!file) ::close(own);
    return sinkOver(file, error);
}

}  // namespace audio::detail
