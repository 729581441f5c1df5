// SPDX-License-Identifier: GPL-3.0-or-later
// Paints the outline, the copies and the position; tells a copy's time under the pointer.
#include "shell/widgets/waveform_strip.h"

#include "filelist/row_texts.h"

#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace shell {

namespace {

const QColor outlineColor {150, 196, 232};
const QColor copyColor {255, 176, 48};
const QColor randomPanColor {214, 112, 255};
const QColor barLineColor {255, 255, 255, 46};
// Bar lines closer than this many pixels would grey the strip instead of showing a grid.
constexpr double closestBarLines = 4;

QString timeText(double seconds) { return filelist::lengthText(static_cast<int>(std::lround(seconds * 1000))); }

}  // namespace

WaveformStrip::WaveformStrip(QWidget* parent) : FlatGauge(parent) { setMouseTracking(true); }

WaveformStrip::~WaveformStrip() = default;

void WaveformStrip::setOutline(const engine::WaveformOverview& outline) {
    outline_ = outline;
    update();
}

void WaveformStrip::clearOutline() {
    outline_ = {};
    copyStarts_.clear();
    copyLengths_.clear();
    barLines_.clear();
    update();
}

void WaveformStrip::setCopies(std::vector<double> starts, std::vector<double> lengths, bool randomPan) {
    lengths.resize(starts.size(), 0);
    copyStarts_ = std::move(starts);
    copyLengths_ = std::move(lengths);
    randomPan_ = randomPan;
    update();
}

void WaveformStrip::setBarLines(std::vector<double> starts) {
    if (starts == barLines_) return;
    barLines_ = std::move(starts);
    update();
}

void WaveformStrip::setTempoText(const QString& text) {
    if (text == tempoText_) return;
    tempoText_ = text;
    update();
}

double WaveformStrip::xOf(double seconds) const {
    const int inner = width() - 2;
    return outline_.seconds > 0 ? 1 + seconds / outline_.seconds * inner : 1;
}

QString WaveformStrip::copyTextAt(int x) const {
    if (outline_.seconds <= 0) return {};
    for (std::size_t i = 0; i < copyStarts_.size(); ++i) {
        const double start = copyStarts_[i];
        const double end = std::min(start + copyLengths_[i], outline_.seconds);
        // A copy too short to see still answers over its first pixels.
        if (x >= std::floor(xOf(start)) && x <= std::max(xOf(end), xOf(start) + 3))
            return QStringLiteral("Copy %1 of %2: %3 to %4%5")
                .arg(i + 1)
                .arg(copyStarts_.size())
                .arg(timeText(start), timeText(start + copyLengths_[i]),
                     randomPan_ ? QStringLiteral(", random pan") : QString());
    }
    return {};
}

void WaveformStrip::paintEvent(QPaintEvent* event) {
    // The position bar first; the copies and the outline over it.
    FlatGauge::paintEvent(event);
    if (!hasOutline()) return;
    QPainter painter(this);
    const QRect inner = rect().adjusted(1, 1, -1, -1);

    // The grid first, under everything; only where its bars stand apart.
    if (barLines_.size() > 1 && xOf(barLines_[1]) - xOf(barLines_[0]) >= closestBarLines) {
        for (const double start : barLines_)
            painter.fillRect(QRectF(xOf(start), inner.top(), 1, inner.height()), barLineColor);
    }

    // Copies under the outline, so the music stays readable over them.
    const QColor tint = randomPan_ ? randomPanColor : copyColor;
    for (std::size_t i = 0; i < copyStarts_.size(); ++i) {
        const double start = copyStarts_[i];
        const double end = std::min(start + copyLengths_[i], outline_.seconds);
        const QRectF span(xOf(start), inner.top(), std::max(xOf(end) - xOf(start), 2.0), inner.height());
        QColor fill = tint;
        fill.setAlpha(90);
        painter.fillRect(span, fill);
        painter.fillRect(QRectF(span.left(), span.top(), 1.5, span.height()), tint);
    }

    // Each pixel column spans several outline columns: the lowest and highest of them.
    const std::size_t columns = outline_.low.size();
    const double middle = inner.top() + inner.height() / 2.0;
    const double half = inner.height() / 2.0 - 1;
    painter.setPen(outlineColor);
    for (int x = 0; x < inner.width(); ++x) {
        const std::size_t first = static_cast<std::size_t>(x) * columns / static_cast<std::size_t>(inner.width());
        const std::size_t last
            = std::max(first + 1, static_cast<std::size_t>(x + 1) * columns / static_cast<std::size_t>(inner.width()));
        float low = 0, high = 0;
        for (std::size_t c = first; c < std::min(last, columns); ++c) {
            low = std::min(low, outline_.low[c]);
            high = std::max(high, outline_.high[c]);
        }
        const double top = middle - std::clamp(high, -1.0f, 1.0f) * half;
        const double bottom = middle - std::clamp(low, -1.0f, 1.0f) * half;
        painter.drawLine(QPointF(inner.left() + x + 0.5, top),
                         QPointF(inner.left() + x + 0.5, std::max(bottom, top + 1)));
    }
    paintTempoText(painter, inner);
}

// Over everything, small, in the top right corner, where a short intro leaves room.
void WaveformStrip::paintTempoText(QPainter& painter, const QRect& inner) const {
    if (tempoText_.isEmpty()) return;
    QFont font = painter.font();
    font.setPixelSize(9);
    painter.setFont(font);
    painter.setPen(outlineColor);
    painter.drawText(inner.adjusted(0, 0, -3, 0), Qt::AlignRight | Qt::AlignTop, tempoText_);
}

void WaveformStrip::mouseMoveEvent(QMouseEvent* event) {
    const QString text = copyTextAt(qRound(event->position().x()));
    if (text.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(event->globalPosition().toPoint(), text, this);
    FlatGauge::mouseMoveEvent(event);
}

}  // namespace shell
