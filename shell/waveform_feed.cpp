// SPDX-License-Identifier: GPL-3.0-or-later
// The selected row's outline and its copies, onto the waveform strip.
#include "shell/waveform_feed.h"

#include "engine/copy_schedule.h"
#include "engine/render_context.h"
#include "filelist/file_list.h"
#include "shell/widgets/waveform_strip.h"

#include <filesystem>
#include <system_error>

namespace shell {

WaveformFeed::WaveformFeed(filelist::FileList& list, WaveformStrip& strip,
                           std::function<engine::RenderSettings()> settings, QObject* parent)
    : QObject(parent), list_(list), strip_(strip), settings_(std::move(settings)), loader_(this) {
    connect(&list_, &QTreeWidget::itemSelectionChanged, this, &WaveformFeed::showSelectedRow);
    connect(&list_, &filelist::FileList::rowsRemoved, this, &WaveformFeed::showSelectedRow);
    connect(&loader_, &WaveformLoader::outlineChanged, this, [this](const engine::WaveformOverview& outline) {
        const bool first = !strip_.hasOutline() || strip_.seconds() != outline.seconds;
        strip_.setOutline(outline);
        if (first) placeCopies();
    });
    connect(&loader_, &WaveformLoader::outlineCleared, &strip_, &WaveformStrip::clearOutline);
}

WaveformFeed::~WaveformFeed() = default;

void WaveformFeed::showSelectedRow() {
    const int row = list_.firstSelectedRow();
    loader_.load(row < 0 ? std::string() : list_.fullPath(row));
}

double WaveformFeed::watermarkLength(const std::string& path) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    const auto date = std::filesystem::last_write_time(path, ec).time_since_epoch().count();
    std::pair<std::string, std::string> key {path, std::to_string(size) + "/" + std::to_string(date)};
    if (key == watermarkKey_) return watermarkLength_;
    watermarkKey_ = std::move(key);
    watermarkLength_ = 0;
    if (std::filesystem::is_regular_file(path, ec)) {
        const audio::Handle stream = audio::openFile(path);
        if (stream != 0) watermarkLength_ = engine::lengthInSeconds(stream);
        audio::freeChannel(stream);
    }
    return watermarkLength_;
}

void WaveformFeed::placeCopies() {
    if (!strip_.hasOutline()) return;
    const engine::RenderSettings settings = settings_();
    // Without a watermark to place there is nothing to draw; the render would say why.
    const double length = watermarkLength(settings.watermarkFile);
    if (length <= 0) {
        strip_.setCopies({}, 0, false);
        return;
    }
    strip_.setCopies(engine::copyStartTimes(settings, strip_.seconds(), length), length, settings.randomPan);
}

}  // namespace shell
