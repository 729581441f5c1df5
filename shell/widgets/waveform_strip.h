// SPDX-License-Identifier: GPL-3.0-or-later
// The preview position bar as a waveform strip: the selected file's outline, every
// watermark copy the settings would place drawn where it lands (tinted when its pan is
// random), the played part darkened; a press seeks and hovering a copy shows its time.
#pragma once

#include "engine/waveform_overview.h"
#include "shell/widgets/flat_gauge.h"

#include <QString>

#include <vector>

class QPainter;

namespace shell {

class WaveformStrip : public FlatGauge {
    Q_OBJECT
public:
    explicit WaveformStrip(QWidget* parent = nullptr);
    ~WaveformStrip() override;

    // The outline to draw; cleared, the strip is a plain position bar.
    void setOutline(const engine::WaveformOverview& outline);
    void clearOutline();
    bool hasOutline() const { return !outline_.low.empty(); }
    double seconds() const { return outline_.seconds; }

    // The copies over the outline: where each starts and how long it lasts, in seconds
    // (parallel lists: several watermark files last differently); `randomPan` tints them.
    void setCopies(std::vector<double> starts, std::vector<double> lengths, bool randomPan);
    const std::vector<double>& copyStarts() const { return copyStarts_; }
    // Where each bar of the beat grid the copies follow starts, in seconds, drawn as faint
    // lines under them; none: no grid.
    void setBarLines(std::vector<double> starts);
    const std::vector<double>& barLines() const { return barLines_; }
    // The tempo the copies follow and where it came from ("128.0 BPM, detected"), drawn in
    // the strip's corner; empty: none.
    void setTempoText(const QString& text);
    const QString& tempoText() const { return tempoText_; }
    // "Copy 2 of 5: 00:04 to 00:06" for the copy under `x` pixels, or empty.
    QString copyTextAt(int x) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    double xOf(double seconds) const;
    void paintTempoText(QPainter& painter, const QRect& inner) const;

    engine::WaveformOverview outline_;
    std::vector<double> copyStarts_;
    std::vector<double> copyLengths_;
    std::vector<double> barLines_;
    bool randomPan_ = false;
    QString tempoText_;
};

}  // namespace shell
