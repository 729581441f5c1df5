// SPDX-License-Identifier: GPL-3.0-or-later
// Format conversion of one mixer source: channel mapping and rate conversion.
#include "audio/source_reader.h"

#include <algorithm>

namespace audio::detail {
namespace {

// Delivers a source's frames in the requested format; pullSource picks the route, and
// pullResampled is the one that keeps state in the stream between calls. It reads raw frames into
// the scratch, maps them into the pending buffer and runs them through the resampler at the
// smaller of the two channel counts. Input the resampler has not taken waits for the next call, so
// resetConversion must follow a move or old audio would come out first.
std::size_t pullResampled(Stream& stream, int rate, int channels, float* out, std::size_t count,
                          ReaderScratch& scratch) {
    const int mid = std::min(stream.channels(), channels);
    auto& state = stream.streamingConversion();
    if (!state) {
        // Rates and channel count are fixed here, so later calls must ask for the same format.
        state = std::make_unique<StreamingConversion>();
        state->resampler = std::make_unique<Resampler>(stream.rate(), rate, mid);
    }
    StreamingConversion& st = *state;
    float* target = out;
    if (mid != channels) {
        scratch.converted.resize(count * mid);
        target = scratch.converted.data();
    }
    std::size_t produced = 0;
    while (produced < count) {
        std::size_t pendingFrames = st.pending.size() / mid - st.pendingAt;
        // Reads only when nothing is pending, because the new block overwrites the buffer. With
        // 480 frames wanted from 44100 to 48000 it asks for 441 + 64 = 505.
        if (pendingFrames == 0 && !st.inputEnded) {
            // Enough input for the rest of this request, plus a little for the filter.
            const std::size_t want
                = std::clamp<std::size_t>((count - produced) * stream.rate() / rate + 64, 256, 1 << 15);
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
            r = st.resampler->process(st.pending.data() + st.pendingAt * mid, pendingFrames, target + produced * mid,
                                      count - produced);
        } else {
            // Reached only after the input has ended; the filter's tail may take several calls.
            r = st.resampler->process(nullptr, 0, target + produced * mid, count - produced);
            if (r.produced == 0) break;  // drained: the source has ended
        }
        st.pendingAt += r.consumed;
        produced += r.produced;
        // An invalid converter takes no input, so the loop would never finish.
        if (!st.resampler->valid()) break;
    }
    if (mid != channels) mapChannels(target, mid, out, channels, produced);
    return produced;
}

}  // namespace

std::size_t pullSource(Stream& stream, int rate, int channels, float* out, std::size_t count, ReaderScratch& scratch) {
    if (stream.rate() == rate) {
        if (stream.channels() == channels) return stream.read(out, count);
        scratch.raw.resize(count * stream.channels());
        const std::size_t got = stream.read(scratch.raw.data(), count);
        mapChannels(scratch.raw.data(), stream.channels(), out, channels, got);
        return got;
    }
    if (stream.sharesConversions()) return stream.readConverted(rate, channels, out, count);
    return pullResampled(stream, rate, channels, out, count, scratch);
}

void resetConversion(Stream& stream) {
    if (stream.sharesConversions()) return;  // its cursor follows the position by itself
    auto& state = stream.streamingConversion();
    if (!state) return;
    // Also clears the converter's end-of-input state, which together with inputEnded lets a
    // finished stream play again after seeking back.
    state->resampler->reset();
    state->pending.clear();
    state->pendingAt = 0;
    state->inputEnded = false;
}

}  // namespace audio::detail
