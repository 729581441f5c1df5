// SPDX-License-Identifier: GPL-3.0-or-later
// The preview player: the play/stop action, the selection and double-click handlers,
// the position display and the seek.
#include "filelist/preview_player.h"

#include "filelist/file_list.h"
#include "filelist/row_texts.h"

#include "audio/audio.h"
#include "engine/source_tempo.h"

#include <QMouseEvent>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <climits>
#include <cmath>
#include <filesystem>
#include <new>

namespace filelist {

namespace {

constexpr int positionInterval = 50;  // ms

// Whole seconds as the milliseconds lengthText takes, held inside int.
int millis(double seconds) { return static_cast<int>(std::clamp(seconds * 1000, 0.0, double(INT_MAX))); }

// Rounded to the nearest integer with halves to even, held inside int.
int roundedPercent(double value) {
    const double rounded = std::nearbyint(value);
    if (!(rounded >= INT_MIN)) return INT_MIN;
    return rounded >= INT_MAX ? INT_MAX : static_cast<int>(rounded);
}

}  // namespace

QString positionLabelText(const QString& position, const QString& length, const QString& name) {
    return QStringLiteral("  ") + position + QStringLiteral(" / ") + length + QString(8, QLatin1Char(' ')) + name;
}

PreviewPlayer::PreviewPlayer(FileList& list, engine::FileRender& render,
                             std::function<engine::RenderSettings()> currentSettings, engine::RenderFeedback& feedback,
                             QObject* parent)
    : QObject(parent), list_(list), render_(render), currentSettings_(std::move(currentSettings)), feedback_(feedback),
      timer_(new QTimer(this)), tempoSearch_(new QFutureWatcher<void>(this)) {
    connect(tempoSearch_, &QFutureWatcher<void>::finished, this, &PreviewPlayer::tempoSearchEnded);
    timer_->setInterval(positionInterval);
    connect(timer_, &QTimer::timeout, this, &PreviewPlayer::showPosition);
    connect(&list_, &QTreeWidget::itemSelectionChanged, this, &PreviewPlayer::showSelectedRow);
    list_.viewport()->installEventFilter(this);
    connect(&list_, &FileList::playRequested, this, &PreviewPlayer::togglePreview);
    // A removal that left rows selected a new one, which stopped the preview already.
    connect(&list_, &FileList::rowsRemoved, this, [this] {
        if (list_.topLevelItemCount() == 0) stopForClearList();
    });
}

PreviewPlayer::~PreviewPlayer() {
    // The finding reads the file on a pool thread: it stops at its next block.
    stopSearch_ = true;
    tempoSearch_->waitForFinished();
}

void PreviewPlayer::playOrStop() {
    if (!outputAvailable_) return;
    render_.setSettings(currentSettings_());
    if (!render_.watermark().checkWatermarkFile(render_.settings().watermarkFile)) return;
    if (audio::isActive(render_.previewMixer()) || waitingRow_.isValid()) {
        stop();
        return;
    }
    const int row = list_.firstSelectedRow();
    if (row >= 0) start(row);
}

void PreviewPlayer::start(int row, bool tempoSought) {
    // Decoding an hour of audio for its beat would hold the window for seconds.
    if (const std::string path = list_.fullPath(row); !tempoSought && !engine::tempoAtHand(render_.settings(), path)) {
        startAfterTempo(row, path);
        return;
    }
    render_.deriveOutputChannels();
    render_.deriveOutputRate();
    // The old copies read the watermark's bytes until their mixer is gone.
    render_.freeMixers();
    try {
        if (!render_.watermark().readWatermarkFile(render_.settings().watermarkFile)) return;
        if (!render_.watermark().loadMoreWatermarkFiles()) return;
    } catch (const std::bad_alloc&) {
        feedback_.message("not enough memory to read watermark file " + render_.settings().watermarkFile);
        return;
    }
    const audio::Handle mixer
        = audio::createMixer(render_.outputRate(), render_.outputChannels(), audio::MixerMode::playing);
    render_.setPreviewMixer(mixer);
    playingName_ = list_.topLevelItem(row)->text(FileList::fileColumn);
    // A source that cannot be opened has shown its error box; the silent mixer plays on.
    render_.previewFile(list_.fullPath(row));
    audio::play(mixer, true);
    setPlaying(true);
    timer_->start();
}

void PreviewPlayer::togglePreview() {
    if (!outputAvailable_ || list_.topLevelItemCount() == 0) return;
    if (list_.firstSelectedRow() < 0)
        list_.setCurrentItem(list_.topLevelItem(0), 0, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    list_.setFocus();
    const std::string path = list_.fullPath(list_.firstSelectedRow());
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) {
        feedback_.message("File " + path + " does not exist.");
        return;
    }
    // The picture and flag follow what the action did, also when its checks stop it.
    playOrStop();
}

void PreviewPlayer::startAfterTempo(int row, const std::string& path) {
    waitingRow_ = QPersistentModelIndex(list_.model()->index(row, 0));
    setPositionText(QStringLiteral("  finding the tempo of ") + list_.topLevelItem(row)->text(FileList::fileColumn));
    setPlaying(true);
    if (tempoSearch_->isRunning() && searchedPath_ == path) return;
    // Another file's finding goes on to its end: the waiting row's starts after it.
    if (tempoSearch_->isRunning()) return;
    searchedPath_ = path;
    tempoSearch_->setFuture(QtConcurrent::run([path, this] {
        try {
            engine::detectedTempo(path, &stopSearch_);
        } catch (const std::bad_alloc&) {
            // Not remembered: the start that follows says it, as a render would.
        }
    }));
}

void PreviewPlayer::tempoSearchEnded() {
    if (!waitingRow_.isValid()) return;
    const int row = waitingRow_.row();
    const std::string path = list_.fullPath(row);
    waitingRow_ = QPersistentModelIndex();
    // Another file's finding ended: the waiting row's begins. Else it is found now, or
    // nothing more can be (memory ran out), and the row plays as a render places it.
    if (path != searchedPath_) {
        start(row);
        return;
    }
    start(row, true);
}

void PreviewPlayer::stop() { halt(idleText_); }

void PreviewPlayer::stopForClearList() { halt(QString()); }

void PreviewPlayer::halt(const QString& text) {
    waitingRow_ = QPersistentModelIndex();
    timer_->stop();
    setPositionPercent(0);
    audio::stop(render_.previewMixer());
    setPositionText(text);
    setPlaying(false);
}

void PreviewPlayer::showSelectedRow() {
    // The list also reports selections made again unchanged (a click released on the
    // selected row); only a row whose selection state changed counts.
    QSet<QPersistentModelIndex> selected;
    for (const QModelIndex& index : list_.selectionModel()->selectedIndexes())
        if (index.column() == 0) selected.insert(index);
    if (selected == selectedRows_) return;
    selectedRows_ = std::move(selected);
    const int row = list_.firstSelectedRow();
    if (row < 0) return;
    const QTreeWidgetItem* item = list_.topLevelItem(row);
    idleText_ = positionLabelText(lengthText(0), item->text(FileList::lengthColumn), item->text(FileList::fileColumn));
    halt(idleText_);
}

void PreviewPlayer::seekTo(int x, int width) {
    if (!playing_ || width <= 0) return;
    const double fraction = static_cast<double>(x) / width;
    if (render_.seekPreview(fraction)) setPositionPercent(roundedPercent(fraction * 100));
}

void PreviewPlayer::showPosition() {
    const audio::Handle source = render_.sourceChannel();
    const std::uint64_t bytes = audio::length(source);
    if (bytes == audio::invalidLength) {
        // Nothing could be opened: nothing has a position or a length.
        setPositionPercent(0);
        setPositionText(positionLabelText(lengthText(0), lengthText(0), playingName_));
        return;
    }
    double length = std::nearbyint(audio::bytesToSeconds(source, bytes));
    const double position = std::nearbyint(audio::bytesToSeconds(source, audio::position(source)));
    if (length == 0) length = 1;
    setPositionPercent(roundedPercent(position / length * 100));
    setPositionText(positionLabelText(lengthText(millis(position)), lengthText(millis(length)), playingName_));
}

bool PreviewPlayer::eventFilter(QObject* watched, QEvent* event) {
    if (watched == list_.viewport() && event->type() == QEvent::MouseButtonDblClick
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
        togglePreview();
    return QObject::eventFilter(watched, event);
}

void PreviewPlayer::setPlaying(bool playing) {
    playing_ = playing;
    emit playingChanged(playing);
}

void PreviewPlayer::setPositionText(const QString& text) {
    positionText_ = text;
    emit positionTextChanged(text);
}

void PreviewPlayer::setPositionPercent(int percent) {
    positionPercent_ = percent;
    emit positionPercentChanged(percent);
}

}  // namespace filelist
