// SPDX-License-Identifier: GPL-3.0-or-later
// Ogg Vorbis encoder: libvorbisenc in quality (VBR) mode, pages written to a Sink.
#include "audio/encoder_formats.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>

namespace audio::detail {
namespace {

// Frames handed to the analysis per call.
constexpr std::size_t blockFrames = 4096;
// A fixed stream serial number keeps the output of one input byte for byte the same;
// every file holds one logical stream, so no serial can clash.
constexpr int streamSerial = 0x536f6e6f;

class OggEncoder final : public Encoder {
public:
    OggEncoder(std::unique_ptr<Sink> sink, int channels) : sink_(std::move(sink)), channels_(channels) {
        vorbis_info_init(&info_);
        vorbis_comment_init(&comment_);
    }
    OggEncoder(const OggEncoder&) = delete;
    OggEncoder& operator=(const OggEncoder&) = delete;
    ~OggEncoder() override {
        if (started_) {
            ogg_stream_clear(&stream_);
            vorbis_block_clear(&block_);
            vorbis_dsp_clear(&dsp_);
        }
        vorbis_comment_clear(&comment_);
        vorbis_info_clear(&info_);
    }

    // Sets the encoder up; badArgument when libvorbisenc rejects the settings,
    // unwritable when the header pages cannot be written.
    ErrorCode open(double quality, int rate) {
        if (vorbis_encode_init_vbr(&info_, channels_, rate, static_cast<float>(quality / 10.0)) != 0
            || vorbis_analysis_init(&dsp_, &info_) != 0)
            return ErrorCode::badArgument;
        vorbis_block_init(&dsp_, &block_);
        ogg_stream_init(&stream_, streamSerial);
        started_ = true;

        ogg_packet identification, comments, codebooks;
        vorbis_analysis_headerout(&dsp_, &comment_, &identification, &comments, &codebooks);
        ogg_stream_packetin(&stream_, &identification);
        ogg_stream_packetin(&stream_, &comments);
        ogg_stream_packetin(&stream_, &codebooks);
        // The headers end their own page, as decoders expect audio to start on a fresh one.
        ogg_page page;
        while (ogg_stream_flush(&stream_, &page) != 0)
            if (!writePage(page)) return ErrorCode::unwritable;
        return ErrorCode::ok;
    }

    bool write(const std::int16_t* samples, std::size_t frames) override {
        if (failed_ || finished_) return false;
        while (frames > 0) {
            const std::size_t count = std::min(frames, blockFrames);
            float** buffer = vorbis_analysis_buffer(&dsp_, static_cast<int>(count));
            for (int c = 0; c < channels_; ++c) {
                const std::int16_t* in = samples + c;
                for (std::size_t i = 0; i < count; ++i, in += channels_)
                    buffer[c][i] = static_cast<float>(*in) * (1.0f / 32768.0f);
            }
            vorbis_analysis_wrote(&dsp_, static_cast<int>(count));
            if (!drain()) return false;
            samples += count * static_cast<std::size_t>(channels_);
            frames -= count;
        }
        return true;
    }

    // Marks the end of the audio: the last page's granule position is then the exact
    // number of frames written, which decoders use to trim the final block.
    bool finish() override {
        if (finished_) return false;
        finished_ = true;
        bool ok = !failed_;
        if (ok) {
            vorbis_analysis_wrote(&dsp_, 0);
            ok = drain();
        }
        return sink_->close() && ok;
    }

private:
    // Encodes every complete block and writes every full page.
    bool drain() {
        ogg_packet packet;
        ogg_page page;
        while (vorbis_analysis_blockout(&dsp_, &block_) == 1) {
            vorbis_analysis(&block_, nullptr);
            vorbis_bitrate_addblock(&block_);
            while (vorbis_bitrate_flushpacket(&dsp_, &packet) == 1) {
                ogg_stream_packetin(&stream_, &packet);
                while (ogg_stream_pageout(&stream_, &page) != 0)
                    if (!writePage(page)) return false;
            }
        }
        // The end-of-stream packet may sit on a page that is not full yet.
        if (ogg_stream_eos(&stream_) == 0) return true;
        while (ogg_stream_flush(&stream_, &page) != 0)
            if (!writePage(page)) return false;
        return true;
    }

    bool writePage(const ogg_page& page) {
        if (failed_ || !sink_->write(page.header, static_cast<std::size_t>(page.header_len))
            || !sink_->write(page.body, static_cast<std::size_t>(page.body_len)))
            failed_ = true;
        return !failed_;
    }

    std::unique_ptr<Sink> sink_;
    int channels_;
    vorbis_info info_;
    vorbis_comment comment_;
    vorbis_dsp_state dsp_ {};
    vorbis_block block_ {};
    ogg_stream_state stream_ {};
    bool started_ = false;
    bool failed_ = false;
    bool finished_ = false;
};

}  // namespace

std::unique_ptr<Encoder> createOggEncoder(double quality, int rate, int channels, std::unique_ptr<Sink> sink,
                                          ErrorCode& error) {
    auto encoder = std::make_unique<OggEncoder>(std::move(sink), channels);
    if (const ErrorCode result = encoder->open(quality, rate); result != ErrorCode::ok) {
        error = result;
        return nullptr;
    }
    return encoder;
}

}  // namespace audio::detail
