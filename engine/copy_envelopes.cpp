// SPDX-License-Identifier: GPL-3.0-or-later
// Fades and ducking as gain envelopes: a few points per copy, shared by copies of one length.
#include "engine/copy_envelopes.h"

#include "engine/render_context.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace engine {

namespace {

// `frames` at `from` Hz counted at `to` Hz.
std::uint64_t atRate(std::uint64_t frames, int from, int to) {
    if (from == to || from <= 0) return frames;
    return static_cast<std::uint64_t>(std::llround(static_cast<double>(frames) * to / from));
}

// `ms` milliseconds in frames at `rate`.
std::uint64_t msFrames(int ms, int rate) {
    return static_cast<std::uint64_t>(std::llround(static_cast<double>(std::max(ms, 0)) * rate / 1000));
}

std::uint64_t frameBytesOf(const audio::ChannelInfo& info) {
    return static_cast<std::uint64_t>(info.channels) * static_cast<std::uint64_t>(info.bytesPerSample);
}

}  // namespace

std::vector<FrameSpan> copySpans(audio::Handle mixer, const std::vector<audio::Handle>& copies,
                                 const std::vector<std::uint64_t>& offsets) {
    const audio::ChannelInfo mix = audio::channelInfo(mixer);
    std::vector<FrameSpan> spans;
    if (mix.bytesPerSample == 0) return spans;
    const std::uint64_t mixFrameBytes = frameBytesOf(mix);
    for (std::size_t i = 0; i < copies.size() && i < offsets.size(); ++i) {
        const audio::ChannelInfo own = audio::channelInfo(copies[i]);
        const std::uint64_t bytes = audio::length(copies[i]);
        if (own.bytesPerSample == 0 || bytes == audio::invalidLength) continue;
        spans.push_back({offsets[i] / mixFrameBytes, atRate(bytes / frameBytesOf(own), own.rate, mix.rate)});
    }
    return spans;
}

// Straight lines: a fade here takes one sound to and from silence rather than crossing
// between two, so an equal-power curve's constant sum has nothing to keep constant; the
// straight fade is what the envelope draws exactly, with its middle at half the amplitude.
std::vector<audio::GainPoint> fadeEnvelope(std::uint64_t frames, std::uint64_t fadeFrames, std::uint64_t frameBytes) {
    if (frames < 3) return {};
    const std::uint64_t last = frames - 1;
    const std::uint64_t fade = std::min(fadeFrames, last / 2);
    if (fade == 0) return {};
    return {{0, 0.0f}, {fade * frameBytes, 1.0f}, {(last - fade) * frameBytes, 1.0f}, {last * frameBytes, 0.0f}};
}

std::vector<audio::GainPoint> duckEnvelope(std::vector<FrameSpan> spans, float floor, std::uint64_t attackFrames,
                                           std::uint64_t releaseFrames, std::uint64_t frameBytes) {
    std::sort(spans.begin(), spans.end(), [](const FrameSpan& a, const FrameSpan& b) { return a.start < b.start; });
    std::vector<audio::GainPoint> points;
    const auto addDip = [&](std::uint64_t start, std::uint64_t end) {
        if (start >= attackFrames) {
            points.push_back({(start - attackFrames) * frameBytes, 1.0f});
        } else {
            // The ramp began before the music did: it starts part of the way down.
            const double down = static_cast<double>(attackFrames - start) / static_cast<double>(attackFrames);
            points.push_back({0, static_cast<float>(1.0 - (1.0 - floor) * down)});
        }
        points.push_back({start * frameBytes, floor});
        points.push_back({end * frameBytes, floor});
        points.push_back({(end + releaseFrames) * frameBytes, 1.0f});
    };
    bool open = false;
    std::uint64_t dipStart = 0, dipEnd = 0;
    for (const FrameSpan& span : spans) {
        if (span.frames == 0) continue;
        const std::uint64_t end = span.start + span.frames;
        // Ramps that would meet make one dip.
        if (open && span.start <= dipEnd + releaseFrames + attackFrames) {
            dipEnd = std::max(dipEnd, end);
            continue;
        }
        if (open) addDip(dipStart, dipEnd);
        open = true;
        dipStart = span.start;
        dipEnd = end;
    }
    if (open) addDip(dipStart, dipEnd);
    return points;
}

void shapeCopies(const RenderSettings& settings, audio::Handle mixer, audio::Handle source,
                 const std::vector<audio::Handle>& copies, const std::vector<std::uint64_t>& offsets) {
    const int fadeMs = fadeRange.clamp(settings.fadeMs);
    const bool duck = settings.duckDb && validDuck(*settings.duckDb);
    if ((fadeMs == 0 && !duck) || copies.empty()) return;

    if (fadeMs > 0) {
        // Copies of one length share one envelope.
        std::map<std::pair<std::uint64_t, int>, audio::GainEnvelope> shared;
        for (const audio::Handle copy : copies) {
            const audio::ChannelInfo own = audio::channelInfo(copy);
            const std::uint64_t bytes = audio::length(copy);
            if (own.bytesPerSample == 0 || bytes == audio::invalidLength) continue;
            const std::uint64_t frameBytes = frameBytesOf(own);
            audio::GainEnvelope& envelope = shared[{bytes, own.rate}];
            if (!envelope)
                envelope = std::make_shared<const std::vector<audio::GainPoint>>(
                    fadeEnvelope(bytes / frameBytes, msFrames(fadeMs, own.rate), frameBytes));
            if (!audio::setEnvelope(copy, envelope)) throwIfOutOfMemory();
        }
    }
    if (duck) {
        const audio::ChannelInfo music = audio::channelInfo(source);
        const audio::ChannelInfo mix = audio::channelInfo(mixer);
        if (music.bytesPerSample == 0 || mix.bytesPerSample == 0) return;
        // The copies' places in the music's own frames: it sounds from the mixer's start.
        std::vector<FrameSpan> spans = copySpans(mixer, copies, offsets);
        for (FrameSpan& span : spans)
            span = {atRate(span.start, mix.rate, music.rate), atRate(span.frames, mix.rate, music.rate)};
        const auto floor = static_cast<float>(std::pow(10.0, -*settings.duckDb / 20));
        const std::vector<audio::GainPoint> points
            = duckEnvelope(std::move(spans), floor, msFrames(duckRampRange.clamp(settings.duckAttackMs), music.rate),
                           msFrames(duckRampRange.clamp(settings.duckReleaseMs), music.rate), frameBytesOf(music));
        if (!audio::setEnvelope(source, points)) throwIfOutOfMemory();
    }
}

}  // namespace engine
