// SPDX-License-Identifier: GPL-3.0-or-later
// The selected row's outline and its copies, onto the waveform strip.
#include "shell/waveform_feed.h"

#include "engine/copy_schedule.h"
#include "engine/render_context.h"
#include "engine/source_tempo.h"
#include "filelist/file_list.h"
#include "shell/widgets/waveform_strip.h"

#include <algorithm>
#include <filesystem>

namespace shell {

namespace {

// Where every bar of `tempo`'s grid from bar 1 starts within `seconds`.
std::vector<double> barStarts(const engine::Tempo& tempo, double seconds) {
    // The loop's only exit is a start at or past the end, so starts must grow with the bar number.
    // Starts of 0, 2 and 4 in 4 seconds give 0 and 2. The negated test also stops on a NaN.
    std::vector<double> starts;
    for (long long bar = 1;; ++bar) {
        const double start = engine::barStart(tempo, bar);
        if (!(start < seconds)) break;
        starts.push_back(start);
    }
    return starts;
}

}  // namespace

// The list and the strip are kept by reference and must outlive the feed. The settings function is
// called at each placement that has an outline, so nothing here holds a stale copy of the
// controls.
WaveformFeed::WaveformFeed(filelist::FileList& list, WaveformStrip& strip,
                           std::function<engine::RenderSettings()> settings, QObject* parent)
    : QObject(parent), list_(list), strip_(strip), settings_(std::move(settings)), loader_(this) {
    connect(&list_, &QTreeWidget::itemSelectionChanged, this, &WaveformFeed::showSelectedRow);
    connect(&list_, &filelist::FileList::rowsRemoved, this, &WaveformFeed::showSelectedRow);
    connect(&loader_, &WaveformLoader::outlineChanged, this, [this](const engine::WaveformOverview& outline) {
        // Compared before setOutline replaces the old values. Placement depends on the length, so
        // a further outline of the same length leaves the copies alone.
        const bool first = !strip_.hasOutline() || strip_.seconds() != outline.seconds;
        strip_.setOutline(outline);
        if (first) placeCopies();
    });
    connect(&loader_, &WaveformLoader::outlineCleared, &strip_, &WaveformStrip::clearOutline);
    connect(&loader_, &WaveformLoader::tempoFound, this,
            [this](const std::string& path, const std::optional<engine::Tempo>& tempo) {
                // The result is kept even when empty: with its key it tells "searched, none found"
                // from "not searched yet". Both are set before placeCopies, which reads them.
                foundTempo_ = tempo;
                foundTempoKey_ = WaveformLoader::keyOf(path);
                placeCopies();
            });
}

WaveformFeed::~WaveformFeed() = default;

// With no row selected the path is empty and still goes to the loader.
void WaveformFeed::showSelectedRow() {
    const int row = list_.firstSelectedRow();
    const std::string path = row < 0 ? std::string() : list_.fullPath(row);
    // Another file's load stops a finding under way: the next placement asks again.
    if (path != loader_.path()) askedTempoKey_ = {};
    loader_.load(path);
}

double WaveformFeed::watermarkLength(const std::string& path) {
    // The key stands for one version of the file, so a changed file misses the map and is measured
    // again.
    WaveformLoader::Key key = WaveformLoader::keyOf(path);
    if (const auto known = watermarkLengths_.find(key); known != watermarkLengths_.end()) return known->second;
    double length = 0;
    // Opening refuses anything but a regular file.
    if (const audio::Handle stream = audio::openFile(path); stream != 0) {
        length = engine::lengthInSeconds(stream);
        audio::freeChannel(stream);
    }
    // The files of one setting, not of every one ever chosen.
    if (watermarkLengths_.size() >= 2 * engine::maxWatermarkFiles) watermarkLengths_.clear();
    // A length of 0 is kept too, so an unreadable file is not opened again at every placement.
    // Inserting after the clearing above keeps this entry.
    watermarkLengths_.emplace(std::move(key), length);
    return length;
}

// Runs again from the start at each change. When the tempo has to be read from the file, the first
// pass only asks for it and returns; the tempoFound handler calls back here and that pass draws
// the copies.
void WaveformFeed::placeCopies() {
    if (!strip_.hasOutline()) return;
    const engine::RenderSettings settings = settings_();
    // Without a watermark to place there is nothing to draw; the render would say why.
    std::vector<double> lengths {watermarkLength(settings.watermarkFile)};
    for (const engine::ExtraWatermark& extra : settings.moreWatermarks)
        lengths.push_back(watermarkLength(extra.file));
    // One unreadable watermark among several is enough to clear the strip.
    if (std::any_of(lengths.begin(), lengths.end(), [](double length) { return length <= 0; })) {
        strip_.setCopies({}, {}, false);
        strip_.setBarLines({});
        strip_.setTempoText({});
        return;
    }
    // A typed tempo comes first and spares the search through the file.
    std::optional<engine::Tempo> tempo = engine::typedTempo(settings);
    if (settings.onBeat && !tempo) {
        // A tag or a detection reads the file: the loader does it on its own thread, once.
        WaveformLoader::Key key = WaveformLoader::keyOf(loader_.path());
        if (key != foundTempoKey_) {
            // Settings may change many times during one search; the remembered key keeps each of
            // those passes from starting another.
            if (key != askedTempoKey_) {
                askedTempoKey_ = std::move(key);
                loader_.findTempo();
            }
            strip_.setCopies({}, {}, false);
            strip_.setBarLines({});
            strip_.setTempoText(QStringLiteral("finding the tempo"));
            return;
        }
        tempo = foundTempo_;
    }
    strip_.setTempoText(!settings.onBeat ? QString()
                            : tempo      ? QString::fromStdString(engine::tempoText(*tempo))
                                         : QStringLiteral("no tempo found: whole seconds"));
    // Parallel lists: entry i of both describes the same copy.
    std::vector<double> starts;
    std::vector<double> copyLengths;
    const std::string name = std::filesystem::path(loader_.path()).filename().string();
    for (const engine::CopyPlace& place : engine::copyPlaces(settings, {strip_.seconds(), lengths, name, tempo})) {
        starts.push_back(place.start);
        copyLengths.push_back(lengths[place.watermark]);
    }
    strip_.setCopies(std::move(starts), std::move(copyLengths), settings.randomPan);
    // Without a tempo there is no grid to draw, even with onBeat set, so the empty list removes
    // earlier lines.
    strip_.setBarLines(settings.onBeat && tempo ? barStarts(*tempo, strip_.seconds()) : std::vector<double> {});
}

}  // namespace shell
