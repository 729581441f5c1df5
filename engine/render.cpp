// The single-file render: the mix of one source and its copies, encoded block by block
// into a temporary file that is renamed into place once complete.
#include "engine/engine.h"

#include <atomic>
#include <climits>
#include <cmath>
#include <filesystem>
#include <unistd.h>

namespace engine {

namespace {

namespace fs = std::filesystem;

// A name beside `path` that no other render of this or another process is using.
std::string temporaryName(const std::string& path) {
    static std::atomic<unsigned> counter {0};
    return path + "." + std::to_string(::getpid()) + "-" + std::to_string(counter++) + ".part";
}

// Seconds over the source length as a percentage, halves to even; held inside int
// because a near-zero source length makes it astronomically large.
int progressPercent(double seconds, double sourcelength) {
    const double value = std::nearbyint(seconds / sourcelength * 100);
    if (!(value >= 0)) return 0;
    return value >= INT_MAX ? INT_MAX : static_cast<int>(value);
}

std::string errorReason(audio::ErrorCode code) {
    switch (code) {
    case audio::ErrorCode::unwritable:
        return "the file cannot be created or written";
    case audio::ErrorCode::badArgument:
        return "the encoder rejected its settings";
    default:
        return "audio error " + std::to_string(static_cast<int>(code));
    }
}

}  // namespace

RenderOutcome Engine::makepreview(const std::string& audiofile, bool preview) {
    const bool merge = settings_.merge();
    audio::freeChannel(rendermixer_);
    rendermixer_
        = audio::createMixer(merge ? 44100 : outputrate_, merge ? 2 : outputchannels_, audio::MixerMode::decodeOnly);
    audio::freeChannel(sourcechannel_);
    destroychannels();

    sourcechannel_ = audio::openFile(audiofile);
    if (sourcechannel_ == 0) {
        feedback_.errorBox("Can't Load File!", static_cast<int>(audio::lastError()));
        return RenderOutcome::sourceFailed;
    }
    sourcelength_ = channellength(sourcechannel_);
    if (sourcelength_ == 0) sourcelength_ = 1e-14;

    if (preview) {
        audio::addSource(previewmixer_, sourcechannel_, false);
        addwatermarks(ScheduleTarget::preview);
        return RenderOutcome::previewed;
    }
    audio::addSource(rendermixer_, sourcechannel_, true);
    addwatermarks(ScheduleTarget::render);

    const std::string ext = outputextension();
    const std::string path = outputfile(audiofile, ext);
    audio::EncoderFormat format = audio::EncoderFormat::wav;
    std::string options;
    if (!merge) {
        switch (settings_.outputFormat()) {
        case OutputFormat::mp3:
            format = audio::EncoderFormat::mp3;
            options = deriveMp3Options();
            break;
        case OutputFormat::ogg:
            format = audio::EncoderFormat::ogg;
            options = deriveOggOptions();
            break;
        case OutputFormat::aiff:
            format = audio::EncoderFormat::aiff;
            break;
        case OutputFormat::wav:
            break;
        }
    }
    const std::string temporary = temporaryName(path);
    if (!audio::startEncoder(rendermixer_, format, options, temporary)) {
        const audio::ErrorCode code = audio::lastError();
        std::error_code ec;
        fs::remove(temporary, ec);
        feedback_.outputError(path, errorReason(code));
        return RenderOutcome::outputFailed;
    }

    feedback_.destination(path);
    feedback_.fileProgress(0);
    bool stoppedByCancel = false;
    bool pullFailed = false;
    while (audio::isActive(rendermixer_)) {
        const std::int64_t got = audio::getData(rendermixer_, renderbuffer_.data(), renderbuffer_.size());
        feedback_.processEvents();
        if (got < 0) pullFailed = true;
        if (got <= 0) break;
        if (cancelled()) {
            stoppedByCancel = true;
            break;
        }
        const double seconds = audio::bytesToSeconds(rendermixer_, audio::position(rendermixer_));
        feedback_.fileProgress(progressPercent(seconds, sourcelength_));
    }
    const bool complete = audio::stopEncoder(rendermixer_);
    const audio::ErrorCode code = audio::lastError();

    std::error_code ec;
    if (stoppedByCancel) {
        // The partial file is closed; the caller's clean-up removes what is recorded.
        createdfiles_.push_back(temporary);
        return RenderOutcome::cancelled;
    }
    if (!complete || pullFailed) {
        fs::remove(temporary, ec);
        feedback_.outputError(path, pullFailed ? "the mix could not be read" : errorReason(code));
        return RenderOutcome::outputFailed;
    }
    fs::rename(temporary, path, ec);
    if (ec) {
        const std::string reason = ec.message();
        fs::remove(temporary, ec);
        feedback_.outputError(path, reason);
        return RenderOutcome::outputFailed;
    }
    createdfiles_.push_back(path);
    return RenderOutcome::rendered;
}

}  // namespace engine
