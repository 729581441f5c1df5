// SPDX-License-Identifier: GPL-3.0-or-later
// Builds the preview bar's picture, bar and label, shows the player's state on them and
// turns presses on them into requests.
#include "shell/preview_bar.h"

#include "shell/component_names.h"
#include "shell/look/icons.h"
#include "shell/look/theme.h"
#include "shell/widgets/clickable_label.h"
#include "shell/widgets/flat_gauge.h"
#include "shell/widgets/picture_button.h"
#include "shell/widgets/waveform_strip.h"

namespace shell {

PreviewBar::PreviewBar(QWidget* parent) : QFrame(parent) {
    setObjectName(objectNameOf(MainControl::previewBar));
    // Taller than a position bar, for the waveform; the list below starts lower by as much.
    setGeometry(0, 309, 960, 27 + waveformExtraHeight);

    playStopPicture = named(new PictureButton(this), MainControl::playStopPicture);
    playStopPicture->setGeometry(0, 1, 34, 25);
    playStopPicture->setAlignment(Qt::AlignCenter);

    positionBar = named(new WaveformStrip(this), MainControl::positionBar);
    positionBar->setGeometry(34, 1, 926, 25 + waveformExtraHeight);
    positionBar->setValue(25);
    positionBar->setAccessibleName(QStringLiteral("Preview position"));

    positionLabel
        = named(new ClickableLabel(QStringLiteral("  00:00 / 00:00        file"), this), MainControl::positionLabel);
    QFont bold = positionLabel->font();
    bold.setBold(true);
    positionLabel->setFont(bold);
    keepOwnColors(positionLabel, QStringLiteral("QLabel { color: rgb(242, 242, 242); background: transparent; }"));
    positionLabel->setGeometry(36, 3, 880, 14);
    // Screen readers read the label as its text: the time and the file's name.

    connect(playStopPicture, &ClickableLabel::clicked, this, &PreviewBar::playStopRequested);
    // The label lies over the bar; a press on either seeks by its own x over the bar's width.
    const auto seek = [this](int x) { emit seekRequested(x, positionBar->width()); };
    connect(positionBar, &FlatGauge::pressed, this, seek);
    connect(positionLabel, &ClickableLabel::pressed, this, seek);
}

PreviewBar::~PreviewBar() = default;

QList<QWidget*> PreviewBar::tabOrder() const { return {playStopPicture}; }

void PreviewBar::clearPlaceholders() {
    positionLabel->clear();
    positionBar->setValue(0);
}

void PreviewBar::showPlaying(bool playing) {
    playStopPicture->setPixmap(playing ? stopPicture(20) : playPicture(20));
    playStopPicture->setAccessibleName(playing ? QStringLiteral("Stop preview") : QStringLiteral("Play preview"));
}

void PreviewBar::showPositionText(const QString& text) { positionLabel->setText(text); }

void PreviewBar::showPositionPercent(int percent) { positionBar->setValue(percent); }

}  // namespace shell
