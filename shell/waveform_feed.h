// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds the waveform strip: the selected row's outline (read by a WaveformLoader) and
// the copies the settings on the controls would place over it, redrawn whenever either
// changes.
#pragma once

#include "engine/render_settings.h"
#include "shell/waveform_loader.h"

#include <QObject>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>

namespace filelist {
class FileList;
}

namespace shell {

class WaveformStrip;

class WaveformFeed : public QObject {
    Q_OBJECT
public:
    WaveformFeed(filelist::FileList& list, WaveformStrip& strip, std::function<engine::RenderSettings()> settings,
                 QObject* parent = nullptr);
    ~WaveformFeed() override;

    // The settings that place copies changed: the copies are placed again.
    void placeCopies();
    WaveformLoader& loader() { return loader_; }

private:
    void showSelectedRow();
    // The watermark's length in seconds, 0 when it cannot be read; kept per file.
    double watermarkLength(const std::string& path);

    filelist::FileList& list_;
    WaveformStrip& strip_;
    std::function<engine::RenderSettings()> settings_;
    WaveformLoader loader_;
    // The tempo the loader found, and for which version of which file; the file asked about.
    std::optional<engine::Tempo> foundTempo_;
    WaveformLoader::Key foundTempoKey_;
    WaveformLoader::Key askedTempoKey_;
    // Each watermark file's length, by the version of the file it was read from.
    std::map<WaveformLoader::Key, double> watermarkLengths_;
};

}  // namespace shell
