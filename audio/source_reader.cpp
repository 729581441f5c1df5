// Format conversion of one mixer source: channel mapping and rate conversion.
#include "audio/source_reader.h"

#include <algorithm>

namespace audio::detail {

std::size_t SourceReader::pull(Stream& stream, float* out, std::size_t count,
                               ReaderScratch& scratch) {
    if (stream.rate() == rate_) {
        if (stream.channels() == channels_) return stream.read(out, count);
        scratch.raw.resize(count * stream.channels());
        const std::size_t got = stream.read(scratch.raw.data(), count);
        mapChannels(scratch.raw.data(), stream.channels(), out, channels_, got);
        return got;
    }
    if (stream.sharesConversions()) return stream.readConverted(rate_, channels_, out, count);
    return pullResampled(stream, out, count, scratch);
}

std::size_t SourceReader::pullResampled(Stream& stream, float* out, std::size_t count,
                                        ReaderScratch& scratch) {
    const int mid = std::min(stream.channels(), channels_);
    if (!streaming_) {
        streaming_ = std::make_unique<Streaming>();
        streaming_->resampler = std::make_unique<Resampler>(stream.rate(), rate_, mid);
    }
    Streaming& st = *streaming_;
    float* target = out;
    if (mid != channels_) {
        scratch.converted.resize(count * mid);
        target = scratch.converted.data();
    }
    std::size_t produced = 0;
    while (produced < count) {
        std::size_t pendingFrames = st.pending.size() / mid - st.pendingAt;
        if (pendingFrames == 0 && !st.inputEnded) {
            // Enough input for the rest of this request, plus a little for the filter.
            const std::size_t want = std::clamp<std::size_t>(
                (count - produced) * stream.rate() / rate_ + 64, 256, 1 << 15);
            scratch.raw.resize(want * stream.channels());
            const std::size_t got = stream.read(scratch.raw.data(), want);
            if (got == 0) {
                st.inputEnded = true;
            } else {
                st.pending.resize(got * mid);
                mapChannels(scratch.raw.data(), stream.channels(), st.pending.data(), mid, got);
                st.pendingAt = 0;
                pendingFrames = got;
            }
        }
        Resampler::Result r;
        if (pendingFrames > 0) {
            r = st.resampler->process(st.pending.data() + st.pendingAt * mid, pendingFrames,
                                    target + produced * mid, count - produced);
        } else {
            r = st.resampler->process(nullptr, 0, target + produced * mid, count - produced);
            if (r.produced == 0) break;  // drained: the source has ended
        }
        st.pendingAt += r.consumed;
        produced += r.produced;
        if (!st.resampler->valid()) break;
    }
    if (mid != channels_) mapChannels(target, mid, out, channels_, produced);
    return produced;
}

void SourceReader::reset() {
    if (!streaming_) return;
    streaming_->resampler->reset();
    streaming_->pending.clear();
    streaming_->pendingAt = 0;
    streaming_->inputEnded = false;
}

}  // namespace audio::detail
