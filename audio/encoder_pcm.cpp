// SPDX-License-Identifier: GPL-3.0-or-later
// 16-bit PCM WAV, AIFF and RF64 encoders: libsndfile writing through a Sink by virtual I/O.
#include "audio/encoder_formats.h"

#include <sndfile.h>

#include <algorithm>
#include <limits>

namespace audio::detail {
namespace {

// RIFF and AIFF keep sizes in 32 bits; beyond that the headers would lie about the data.
constexpr std::uint64_t maxFileBytes = std::numeric_limits<std::uint32_t>::max();

// The position and length libsndfile expects of a file, kept over a write-only Sink.
struct VirtualFile {
    // Not owned: PcmEncoder holds the sink and must outlive every callback that uses this pointer.
    Sink* sink = nullptr;
    std::uint64_t position = 0;
    // The highest position reached by a write, not the sum of bytes written.
    std::uint64_t length = 0;
    std::uint64_t maxBytes = maxFileBytes;
    // Sticky: once set, seek() and write() refuse without touching the sink.
    bool failed = false;

    // The user pointer is the VirtualFile address that PcmEncoder::open() hands to
    // sf_open_virtual().
    static VirtualFile& of(void* user) { return *static_cast<VirtualFile*>(user); }

    static sf_count_t getLength(void* user) { return static_cast<sf_count_t>(of(user).length); }

    static sf_count_t seek(sf_count_t offset, int whence, void* user) {
        VirtualFile& file = of(user);
        sf_count_t base = 0;
        // SEEK_SET keeps base 0. With length 1000, SEEK_END and offset -4 give target 996.
        if (whence == SEEK_CUR) base = static_cast<sf_count_t>(file.position);
        if (whence == SEEK_END) base = static_cast<sf_count_t>(file.length);
        const sf_count_t target = base + offset;
        if (file.failed || target < 0 || !file.sink->seek(static_cast<std::uint64_t>(target))) {
            file.failed = true;
            return -1;
        }
        // The position moves only after the sink has moved, so the two stay in step.
        file.position = static_cast<std::uint64_t>(target);
        return target;
    }

    // Nothing is read back: the headers are rebuilt from libsndfile's own state.
    static sf_count_t read(void*, sf_count_t, void*) { return 0; }

    static sf_count_t write(const void* data, sf_count_t bytes, void* user) {
        VirtualFile& file = of(user);
        const auto count = static_cast<std::uint64_t>(bytes);
        // The limit applies to the end of the write, so a file may reach maxBytes exactly but not
        // pass it. A refused write stores none of its bytes and returns 0, which libsndfile sees
        // as a short write.
        if (file.failed || file.position + count > file.maxBytes || !file.sink->write(data, count)) {
            file.failed = true;
            return 0;
        }
        file.position += count;
        // Rewriting a header leaves the length alone: 44 bytes at position 0 of a 1044-byte file
        // move the position to 44 and keep 1044.
        file.length = std::max(file.length, file.position);
        return bytes;
    }

    static sf_count_t tell(void* user) { return static_cast<sf_count_t>(of(user).position); }
};

// Samples go from write() through libsndfile to the VirtualFile callbacks and on to the sink.
// open() must succeed before write() can, and finish() ends the encoder's use.
class PcmEncoder final : public Encoder {
public:
    explicit PcmEncoder(std::unique_ptr<Sink> sink) : sink_(std::move(sink)) { file_.sink = sink_.get(); }
    // libsndfile keeps the address of file_, and a copy would also close the same handle twice.
    PcmEncoder(const PcmEncoder&) = delete;
    PcmEncoder& operator=(const PcmEncoder&) = delete;
    ~PcmEncoder() override {
        // Runs before the members are destroyed, so callbacks made while closing still find file_
        // and sink_ alive.
        if (sndfile_) sf_close(sndfile_);
    }

    // Opens libsndfile on the sink, writing at most `maxBytes`; its error code on failure.
    int open(int format, int rate, int channels, std::uint64_t maxBytes) {
        // Set before opening, because libsndfile may already call back during sf_open_virtual().
        file_.maxBytes = maxBytes;
        SF_INFO info {};
        info.samplerate = rate;
        info.channels = channels;
        info.format = format | SF_FORMAT_PCM_16;
        SF_VIRTUAL_IO io {&VirtualFile::getLength, &VirtualFile::seek, &VirtualFile::read, &VirtualFile::write,
                          &VirtualFile::tell};
        sndfile_ = sf_open_virtual(&io, SFM_WRITE, &info, &file_);
        // A failed open leaves no handle to ask, so the error is read with a null one.
        return sndfile_ ? SF_ERR_NO_ERROR : sf_error(nullptr);
    }

    bool writeFailed() const { return file_.failed; }

    bool write(const std::int16_t* samples, std::size_t frames) override {
        // finish() clears the handle, so writes after it are refused here too.
        if (!sndfile_ || file_.failed) return false;
        const auto count = static_cast<sf_count_t>(frames);
        // Counts are in frames, not samples: 100 stereo frames read 200 values. A short count
        // marks the file failed for good.
        if (frames != 0 && sf_writef_short(sndfile_, samples, count) != count) file_.failed = true;
        return !file_.failed;
    }

    // Closing makes libsndfile rewrite the header with the final lengths.
    bool finish() override {
        if (finished_) return false;
        finished_ = true;
        bool ok = sndfile_ && !file_.failed;
        if (sndfile_) {
            // sf_close() stands before "&& ok" so that it runs even after an earlier failure;
            // clearing the handle keeps the destructor from closing it again.
            ok = sf_close(sndfile_) == 0 && ok;
            sndfile_ = nullptr;
        }
        // Checked again because the callbacks may have failed during sf_close() itself.
        ok = !file_.failed && ok;
        return sink_->close() && ok;
    }

private:
    std::unique_ptr<Sink> sink_;
    VirtualFile file_;
    SNDFILE* sndfile_ = nullptr;
    bool finished_ = false;
};

}  // namespace

std::unique_ptr<Encoder> createPcmEncoder(EncoderFormat format, int rate, int channels, std::unique_ptr<Sink> sink,
                                          ErrorCode& error) {
    const int container = format == EncoderFormat::aiff ? SF_FORMAT_AIFF
        : format == EncoderFormat::rf64                 ? SF_FORMAT_RF64
                                                        : SF_FORMAT_WAV;
    const std::uint64_t maxBytes
        = format == EncoderFormat::rf64 ? std::numeric_limits<std::uint64_t>::max() : maxFileBytes;
    auto encoder = std::make_unique<PcmEncoder>(std::move(sink));
    if (encoder->open(container, rate, channels, maxBytes) != SF_ERR_NO_ERROR) {
        // A failed callback means the sink refused a write or seek; without one, libsndfile
        // rejected the settings.
        error = encoder->writeFailed() ? ErrorCode::unwritable : ErrorCode::badArgument;
        return nullptr;
    }
    return encoder;
}

}  // namespace audio::detail
