// SPDX-License-Identifier: GPL-3.0-or-later
// A mix encoded into its output: block by block into a temporary file, with progress and
// cancel, the source's tags written in, then put in place under its final name.
#pragma once

#include "audio/audio.h"
#include "audio/tags.h"
#include "engine/render_context.h"
#include "files/temporary_file.h"

#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace engine {

using files::Placement;
using files::TemporaryKind;

inline constexpr std::size_t renderBlockBytes = 10000;

class MixEncoder {
public:
    explicit MixEncoder(RenderContext& context) : context_(context) { }

    // mp3Options := "-b " + the bit-rate text before its first blank; returns it.
    const std::string& deriveMp3Options();
    // oggOptions := "-q " + the quality text before its first blank; returns it.
    const std::string& deriveOggOptions();
    const std::string& mp3Options() const { return mp3Options_; }
    const std::string& oggOptions() const { return oggOptions_; }

    // Encodes `mixer` into `output` in `format`, block by block, then puts it in place as
    // `placement` says and records it in the context. `progress` gets the mixer's position
    // in seconds after every block; `tags` go into the finished file before it is put in
    // place. `shortfall`, asked once the mix has ended, says why the mix fell short of
    // what was planned (empty: it did not); then the file is dropped and the reason said.
    // Stopped by cancel, the file is dropped unless the context keeps cut-short outputs:
    // then it is completed as far as it got, tagged, and put in place only where no file
    // has its name yet. rendered; cutShort; outputFailed (reported, nothing left);
    // cancelled (nothing left; reported when it was to be kept and could not be). Throws
    // std::bad_alloc, with nothing left, when memory runs out.
    RenderOutcome encodeMix(audio::Handle mixer, const std::string& output, OutputFormat format,
                            const std::function<void(double seconds)>& progress, const audio::TrackTags& tags,
                            Placement placement = Placement::replace,
                            const std::function<std::string()>& shortfall = {});
    // The same into a file the program reads back itself (a merge's intermediate): RF64,
    // which holds any length, without tags.
    RenderOutcome encodeIntermediate(audio::Handle mixer, const std::string& output,
                                     const std::function<void(double seconds)>& progress, Placement placement,
                                     const std::function<std::string()>& shortfall = {});
    // The tags of source `path` when the settings carry them (else none); damaged
    // tags become messages.
    audio::TrackTags sourceTags(const std::string& path);
    // "<output>: cut short at <seconds> s" after encodeMix gave cutShort; else empty.
    const std::string& cutShortNote() const { return cutShortNote_; }
    // Where outputs are written until complete; tests force the named fallback.
    void setTemporaryKind(TemporaryKind kind) { temporaryKind_ = kind; }

private:
    // The encoder of `format` with its options derived from the settings.
    std::pair<audio::EncoderFormat, std::string> encoderFor(OutputFormat format);
    // encodeMix with the encoder `format` and its `options`.
    RenderOutcome encodeWith(audio::Handle mixer, const std::string& output, audio::EncoderFormat format,
                             const std::string& options, const std::function<void(double seconds)>& progress,
                             const audio::TrackTags& tags, Placement placement,
                             const std::function<std::string()>& shortfall);
    // The completed `temporary` of a mix stopped by cancel after `seconds`, tagged and put
    // at `output` when no file is there: cutShort, recorded, noted; else cancelled,
    // reported, nothing left.
    RenderOutcome keepCutShort(files::TemporaryFile& temporary, const std::string& output, audio::EncoderFormat format,
                               const audio::TrackTags& tags, double seconds);

    RenderContext& context_;
    std::string mp3Options_;
    std::string oggOptions_;
    std::vector<char> block_ = std::vector<char>(renderBlockBytes);
    TemporaryKind temporaryKind_ = TemporaryKind::unnamed;
    std::string cutShortNote_;
};

}  // namespace engine
