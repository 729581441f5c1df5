// SPDX-License-Identifier: GPL-3.0-or-later
// The decoder on libsndfile: files through its own I/O, memory through virtual I/O.
#include "audio/decoder.h"

#include <sndfile.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <system_error>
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

class SndfileDecoder final : public Decoder {
public:
    SndfileDecoder(SNDFILE* file, const SF_INFO& info, std::unique_ptr<MemoryView> view)
        : file_(file), info_(info), view_(std::move(view)), frames_(static_cast<std::uint64_t>(info.frames)) { }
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
    static constexpr std::uint64_t mpegPreroll = 8 * 1152;
    std::uint64_t frames_;
    std::uint64_t position_ = 0;
    bool exhausted_ = false;
    std::vector<float> scratch_;
};

std::unique_ptr<Decoder> finishOpen(SNDFILE* file, const SF_INFO& info, std::unique_ptr<MemoryView> view,
                                    const unsigned char* head, std::size_t headSize, ErrorCode& error) {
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
    return std::make_unique<SndfileDecoder>(file, info, std::move(view));
}

}  // namespace

std::unique_ptr<Decoder> openFileDecoder(const std::filesystem::path& path, ErrorCode& error) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        error = ErrorCode::fileNotFound;
        return nullptr;
    }
    unsigned char head[16] = {};
    std::size_t headSize = 0;
    {
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            error = ErrorCode::fileNotFound;
            return nullptr;
        }
        in.read(reinterpret_cast<char*>(head), sizeof head);
        headSize = static_cast<std::size_t>(in.gcount());
    }
    if (headSize == 0) {
        error = ErrorCode::notAudio;  // empty file
        return nullptr;
    }
    SF_INFO info {};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    return finishOpen(file, info, nullptr, head, headSize, error);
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
    return finishOpen(file, info, std::move(view), head, headSize, error);
}

}  // namespace audio::detail
