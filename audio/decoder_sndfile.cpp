// SPDX-License-Identifier: GPL-3.0-or-later
// The decoder on libsndfile: files through a descriptor we open, memory through virtual I/O.
#include "audio/decoder.h"

#include <sndfile.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>
#include <vector>

namespace audio::detail {
namespace {

// Outside these a header is damaged or the audio is nothing we could mix (converting
// from 1 Hz to 48 kHz would also take an age).
constexpr int maxChannels = 64;
constexpr int minRate = 1000;
constexpr int maxRate = 768'000;

// A failed open is "corrupt" when the bytes start like one of our formats, else
// "not audio"; libsndfile's own codes do not draw that line reliably.
ErrorCode classify(const unsigned char* head, std::size_t size) {
    auto starts = [&](const char* magic) {
        const std::size_t n = std::strlen(magic);
        return size >= n && std::memcmp(head, magic, n) == 0;
    };
    if (starts("RIFF") || starts("RIFX") || starts("RF64") || starts("FORM") || starts("OggS") || starts("ID3"))
        return ErrorCode::corrupt;
    if (size >= 2 && head[0] == 0xFF && (head[1] & 0xE0) == 0xE0) return ErrorCode::corrupt;
    return ErrorCode::notAudio;
}

struct MemoryView {
    SharedBytes bytes;
    sf_count_t position = 0;
};

sf_count_t memLength(void* user) { return static_cast<sf_count_t>(static_cast<MemoryView*>(user)->bytes->size()); }

sf_count_t memSeek(sf_count_t offset, int whence, void* user) {
    auto* view = static_cast<MemoryView*>(user);
    const auto size = static_cast<sf_count_t>(view->bytes->size());
    sf_count_t base = 0;
    if (whence == SEEK_CUR) base = view->position;
    if (whence == SEEK_END) base = size;
    const sf_count_t target = base + offset;
    if (target < 0) return -1;
    view->position = target;  // past the end is allowed; reads there return 0
    return target;
}

sf_count_t memRead(void* out, sf_count_t count, void* user) {
    auto* view = static_cast<MemoryView*>(user);
    const auto size = static_cast<sf_count_t>(view->bytes->size());
    if (count <= 0 || view->position >= size) return 0;
    const sf_count_t n = std::min(count, size - view->position);
    std::memcpy(out, view->bytes->data() + view->position, static_cast<std::size_t>(n));
    view->position += n;
    return n;
}

sf_count_t memWrite(const void*, sf_count_t, void*) { return 0; }

sf_count_t memTell(void* user) { return static_cast<MemoryView*>(user)->position; }

// A file descriptor closed with its owner.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : fd_(fd) { }
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) { }
    Descriptor& operator=(Descriptor&&) = delete;
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

class SndfileDecoder final : public Decoder {
public:
    SndfileDecoder(SNDFILE* file, const SF_INFO& info, std::unique_ptr<MemoryView> view, Descriptor descriptor)
        : file_(file), info_(info), view_(std::move(view)), descriptor_(std::move(descriptor)),
          frames_(static_cast<std::uint64_t>(info.frames)) { }
    ~SndfileDecoder() override { sf_close(file_); }
    SndfileDecoder(const SndfileDecoder&) = delete;
    SndfileDecoder& operator=(const SndfileDecoder&) = delete;

    int rate() const override { return info_.samplerate; }
    int channels() const override { return info_.channels; }
    std::uint64_t frames() const override { return frames_; }

    std::size_t read(float* out, std::size_t count) override {
        const std::uint64_t left = frames() - position_;
        count = static_cast<std::size_t>(std::min<std::uint64_t>(count, left));
        std::size_t got = 0;
        while (!exhausted_ && got < count) {
            const sf_count_t n = sf_readf_float(file_, out + got * channels(), static_cast<sf_count_t>(count - got));
            if (n <= 0) {
                exhausted_ = true;
                break;
            }
            got += static_cast<std::size_t>(n);
        }
        position_ += got;
        // The data ended before the header's count: the stream ends here.
        if (got < count) frames_ = position_;
        return got;
    }

    bool seek(std::uint64_t frame) override {
        frame = std::min(frame, frames());
        // MP3 decoding right after a seek starts with silence until the bit reservoir
        // refills; land a few MPEG frames early and decode up to the target instead.
        const bool mpeg = (info_.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_MPEG;
        const std::uint64_t from = mpeg && frame > mpegPreroll ? frame - mpegPreroll : (mpeg ? 0 : frame);
        // Vorbis seeks forward from a read position can land off target; from the
        // start they are exact, so rewind first.
        if ((info_.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_OGG) sf_seek(file_, 0, SEEK_SET);
        exhausted_ = sf_seek(file_, static_cast<sf_count_t>(from), SEEK_SET) < 0;
        std::uint64_t reached = from;
        for (std::uint64_t skip = frame - from; skip > 0 && !exhausted_;) {
            scratch_.resize(4096 * static_cast<std::size_t>(channels()));
            const sf_count_t n
                = sf_readf_float(file_, scratch_.data(), static_cast<sf_count_t>(std::min<std::uint64_t>(skip, 4096)));
            if (n <= 0) {
                exhausted_ = true;
            } else {
                skip -= static_cast<std::uint64_t>(n);
                reached += static_cast<std::uint64_t>(n);
            }
        }
        // Past the decodable data: the stream ends where the data did.
        if (exhausted_) frames_ = std::min(frames_, reached);
        position_ = std::min(frame, frames_);
        return true;
    }

private:
    SNDFILE* file_;
    SF_INFO info_;
    std::unique_ptr<MemoryView> view_;
    Descriptor descriptor_;  // file decoders; closed after the sf_close of the destructor
    static constexpr std::uint64_t mpegPreroll = 8 * 1152;
    std::uint64_t frames_;
    std::uint64_t position_ = 0;
    bool exhausted_ = false;
    std::vector<float> scratch_;
};

std::unique_ptr<Decoder> finishOpen(SNDFILE* file, const SF_INFO& info, std::unique_ptr<MemoryView> view,
                                    Descriptor descriptor, const unsigned char* head, std::size_t headSize,
                                    ErrorCode& error) {
    if (!file) {
        error = classify(head, headSize);
        return nullptr;
    }
    const bool sane = info.channels >= 1 && info.channels <= maxChannels && info.frames >= 0
        && info.frames < std::numeric_limits<sf_count_t>::max() / maxChannels;
    const bool mixable = info.samplerate >= minRate && info.samplerate <= maxRate;
    if (!sane || !mixable) {
        sf_close(file);
        error = sane ? ErrorCode::notAudio : ErrorCode::corrupt;
        return nullptr;
    }
    // Full-scale float, no clipping games: 16-bit input maps back exactly (x * 32768).
    sf_command(file, SFC_SET_NORM_FLOAT, nullptr, SF_TRUE);
    error = ErrorCode::ok;
    return std::make_unique<SndfileDecoder>(file, info, std::move(view), std::move(descriptor));
}

// The system's words for `error`.
std::string systemReason(int error) { return std::generic_category().message(error); }

// `path` opened for reading when it is a regular file. Opening does not wait (a FIFO with
// no writer would hold it forever) and reaches no device; a descriptor of -1 with the
// reason otherwise.
Descriptor openRegularFile(const std::filesystem::path& path, std::string& reason) {
    Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (fd.get() < 0) {
        reason = systemReason(errno);
        return Descriptor();
    }
    struct stat status { };
    if (::fstat(fd.get(), &status) != 0) {
        reason = systemReason(errno);
        return Descriptor();
    }
    if (!S_ISREG(status.st_mode)) {
        reason = S_ISDIR(status.st_mode) ? "is a folder" : "not a regular file";
        return Descriptor();
    }
    // Reads of a regular file wait for the disk as usual.
    const int flags = ::fcntl(fd.get(), F_GETFL);
    if (flags < 0 || ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) {
        reason = systemReason(errno);
        return Descriptor();
    }
    return fd;
}

}  // namespace

std::unique_ptr<Decoder> openFileDecoder(const std::filesystem::path& path, ErrorCode& error, std::string& reason) {
    Descriptor fd = openRegularFile(path, reason);
    if (fd.get() < 0) {
        error = ErrorCode::fileNotFound;
        return nullptr;
    }
    unsigned char head[16] = {};
    const ssize_t headRead = ::pread(fd.get(), head, sizeof head, 0);
    if (headRead < 0) {
        reason = systemReason(errno);
        error = ErrorCode::fileNotFound;
        return nullptr;
    }
    const auto headSize = static_cast<std::size_t>(headRead);
    if (headSize == 0) {
        error = ErrorCode::notAudio;  // empty file
        return nullptr;
    }
    // Through the descriptor: libsndfile keeps a path only up to a fixed length, and would
    // take a longer one for a damaged file. It leaves the descriptor to us (close_desc false).
    SF_INFO info {};
    SNDFILE* file = sf_open_fd(fd.get(), SFM_READ, &info, SF_FALSE);
    return finishOpen(file, info, nullptr, std::move(fd), head, headSize, error);
}

std::unique_ptr<Decoder> openMemoryDecoder(SharedBytes bytes, ErrorCode& error) {
    if (!bytes || bytes->empty()) {
        error = ErrorCode::notAudio;
        return nullptr;
    }
    auto view = std::make_unique<MemoryView>();
    view->bytes = std::move(bytes);
    static SF_VIRTUAL_IO io {memLength, memSeek, memRead, memWrite, memTell};
    SF_INFO info {};
    SNDFILE* file = sf_open_virtual(&io, SFM_READ, &info, view.get());
    const auto* head = reinterpret_cast<const unsigned char*>(view->bytes->data());
    const std::size_t headSize = std::min<std::size_t>(view->bytes->size(), 16);
    return finishOpen(file, info, std::move(view), Descriptor(), head, headSize, error);
}

}  // namespace audio::detail
