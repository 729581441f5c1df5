// Paints the position bar and reports presses for seeking.
#include "shell/flat_gauge.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace shell {

// Shows a percentage as a filled bar and reports presses without moving itself: the listener turns
// the position into a seek and calls setValue, which repaints only on a change. The widget is
// declared opaque, so paintEvent has to cover every pixel.
FlatGauge::FlatGauge(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::PointingHandCursor);
}

FlatGauge::~FlatGauge() = default;

void FlatGauge::setValue(int value) {
    // Out-of-range values are clamped, which keeps the filled part inside the frame.
    value = std::clamp(value, 0, 100);
    if (value == value_) return;
    value_ = value;
    update();
}

QSize FlatGauge::sizeHint() const { return {200, 25}; }

void FlatGauge::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect inner = rect().adjusted(1, 1, -1, -1);
    painter.fillRect(rect(), Qt::black);
    painter.fillRect(inner, background_);
    QRect filled = inner;
    // Multiplied before dividing to keep integer precision: 200 pixels wide gives 198 inside, and
    // a value of 50 fills 99.
    filled.setWidth(inner.width() * value_ / 100);
    painter.fillRect(filled, bar_);
}

void FlatGauge::mousePressEvent(QMouseEvent* event) {
    // Sends widget coordinates, so x includes the one-pixel frame.
    emit pressed(qRound(event->position().x()), event->button());
    event->accept();
}

}  // namespace shell
