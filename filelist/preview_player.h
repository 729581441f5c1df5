// SPDX-License-Identifier: GPL-3.0-or-later
// The preview player: plays the selected row of the file list with its watermark copies,
// laid out as a render lays them, shows the position every 50 ms and seeks on a press of
// the position bar.
//
// Threading: everything here runs on the user-interface thread. The audio library plays
// the preview mixer from its own output thread; the start, stop, seek and attribute
// calls made here act on it while it plays, and a seek holds the mixer so that the
// source and every copy move on the same sample.
//
// The window owns the widgets of the preview bar and follows the signals: the picture
// shows a stop square while playing and a play triangle otherwise.
#pragma once

#include "engine/file_render.h"
#include "engine/render_feedback.h"
#include "engine/render_settings.h"

#include <QFutureWatcher>
#include <QObject>
#include <QPersistentModelIndex>
#include <QSet>
#include <QString>

#include <atomic>
#include <functional>
#include <string>

class QTimer;

namespace filelist {

class FileList;

class PreviewPlayer : public QObject {
    Q_OBJECT
public:
    // `currentSettings` gives the settings as they are now; the file render gets them at each
    // press of play.
    PreviewPlayer(FileList& list, engine::FileRender& render, std::function<engine::RenderSettings()> currentSettings,
                  engine::RenderFeedback& feedback, QObject* parent = nullptr);
    ~PreviewPlayer() override;

    // The playing flag: set from a start until a stop or a selection change.
    bool isPlaying() const { return playing_; }
    // What the position label shows for the selected row while nothing plays.
    const QString& idleText() const { return idleText_; }
    // The label's and the bar's current values, as last announced.
    const QString& positionText() const { return positionText_; }
    int positionPercent() const { return positionPercent_; }
    // The 50 ms position timer, running exactly while playing.
    QTimer& positionTimer() { return *timer_; }

    // Without an audio output the preview never plays: togglePreview and playOrStop do nothing.
    void setOutputAvailable(bool available) { outputAvailable_ = available; }

    // The play/stop action: after the watermark file's checks (their message, and no
    // change, when they fail), stops a playing preview or starts the first selected row.
    void playOrStop();
    // The play/stop picture and a double click on the list: selects row 0 when none is,
    // reports a selected file that no longer exists, else runs the play/stop action.
    void togglePreview();
    // Stops playing: timer off, bar at 0, the idle text shown, the play picture.
    void stop();
    // Stops as Clear list does: the same, but with the label emptied (the idle text kept).
    void stopForClearList();
    // A press at `x` pixels of a bar `width` pixels wide moves a playing preview there.
    void seekTo(int x, int width);
    // The timer's tick: the source's rounded position and length on the bar and label.
    void showPosition();

signals:
    void playingChanged(bool playing);
    void positionTextChanged(const QString& text);
    void positionPercentChanged(int percent);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A selection change that leaves a row selected stops the preview and shows the
    // row's idle text.
    void showSelectedRow();
    // `tempoSought`: the tempo has been looked for off this thread already.
    void start(int row, bool tempoSought = false);
    // Copies on the beat over a file whose tempo must be found first: the finding runs
    // off this thread, "finding the tempo" is shown meanwhile, and `row` starts once it
    // is there, unless a stop or another selection came first.
    void startAfterTempo(int row, const std::string& path);
    void tempoSearchEnded();
    // The stop steps, leaving `text` on the label.
    void halt(const QString& text);
    void setPlaying(bool playing);
    void setPositionText(const QString& text);
    void setPositionPercent(int percent);

    FileList& list_;
    engine::FileRender& render_;
    std::function<engine::RenderSettings()> currentSettings_;
    engine::RenderFeedback& feedback_;
    QTimer* timer_;
    bool playing_ = false;
    bool outputAvailable_ = true;
    QSet<QPersistentModelIndex> selectedRows_;  // as the last selection change left them
    QString idleText_;
    QString playingName_;  // the File text of the row that plays
    QString positionText_;
    int positionPercent_ = 0;
    // The finding of a tempo under way, for which file, and the row waiting to play on it.
    QFutureWatcher<void>* tempoSearch_;
    std::string searchedPath_;
    QPersistentModelIndex waitingRow_;
    std::atomic<bool> stopSearch_ {false};
};

// The position label's text: two blanks, the position, " / ", the length, eight blanks
// and the file's name.
QString positionLabelText(const QString& position, const QString& length, const QString& name);

}  // namespace filelist
