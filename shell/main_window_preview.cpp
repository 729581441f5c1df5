// The preview bar in the main window: the play/stop picture, the position bar and the
// time label follow the preview player, and presses on them reach it. The player itself
// lives in filelist/.
#include "shell/main_window.h"

#include "shell/component_names.h"
#include "shell/look/icons.h"
#include "shell/widgets/clickable_label.h"
#include "shell/widgets/flat_gauge.h"
#include "shell/widgets/picture_button.h"

#include "filelist/file_list.h"
#include "filelist/preview_player.h"

#include <QTimer>

namespace shell {

void MainWindow::connectPreview() {
    previewPlayer_ = new filelist::PreviewPlayer(
        *fileList, *render_, [this] { return settingsFromControls(); }, *this, this);
    named(&previewPlayer_->positionTimer(), MainControl::previewTimer);
    showPlaying(false);

    connect(previewPlayer_, &filelist::PreviewPlayer::playingChanged, this, &MainWindow::showPlaying);
    connect(previewPlayer_, &filelist::PreviewPlayer::positionTextChanged, positionLabel, &QLabel::setText);
    connect(previewPlayer_, &filelist::PreviewPlayer::positionPercentChanged, positionBar, &FlatGauge::setValue);

    connect(playStopPicture, &ClickableLabel::clicked, previewPlayer_, &filelist::PreviewPlayer::togglePreview);
    // The label lies over the bar; a press on either seeks by its own x over the bar's width.
    const auto seek = [this](int x) { previewPlayer_->seekTo(x, positionBar->width()); };
    connect(positionBar, &FlatGauge::pressed, this, seek);
    connect(positionLabel, &ClickableLabel::pressed, this, seek);
}

void MainWindow::showPlaying(bool playing) {
    playStopPicture->setPixmap(playing ? stopPicture(20) : playPicture(20));
    playStopPicture->setAccessibleName(playing ? QStringLiteral("Stop preview") : QStringLiteral("Play preview"));
}

}  // namespace shell
