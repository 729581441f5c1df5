// SPDX-License-Identifier: GPL-3.0-or-later
// The preview bar under the command bar: the play/stop picture, the position bar and the
// time label over it. It shows what the preview player announces and asks it to play,
// stop and seek.
#pragma once

#include <QFrame>
#include <QList>

namespace shell {

class ClickableLabel;
class PictureButton;
class WaveformStrip;

// How much taller than a plain position bar the waveform strip is.
inline constexpr int waveformExtraHeight = 25;

class PreviewBar : public QFrame {
    Q_OBJECT
public:
    // Builds the picture, the bar and the label with their built-in placeholders.
    explicit PreviewBar(QWidget* parent);
    ~PreviewBar() override;

    // The controls that take the keyboard, in reading order.
    QList<QWidget*> tabOrder() const;

    // Empties the label and the bar, as the start-up does.
    void clearPlaceholders();
    // The stop square and "Stop preview" while playing, else the play triangle and "Play preview".
    void showPlaying(bool playing);
    void showPositionText(const QString& text);
    void showPositionPercent(int percent);
    // The position bar, which draws the selected file's waveform and copies.
    WaveformStrip& waveformStrip() const { return *positionBar; }

signals:
    // The picture was clicked (or pressed by a screen reader or the keyboard).
    void playStopRequested();
    // A press at `x` pixels of the bar, `width` pixels wide.
    void seekRequested(int x, int width);

private:
    PictureButton* playStopPicture = nullptr;
    WaveformStrip* positionBar = nullptr;
    ClickableLabel* positionLabel = nullptr;
};

}  // namespace shell
