// SPDX-License-Identifier: GPL-3.0-or-later
// Paints the position bar and reports presses for seeking.
#include "shell/widgets/flat_gauge.h"

#include <QAccessibleWidget>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace shell {

namespace {

// Screen readers hear the bar as a progress bar with a value from 0 to 100.
class FlatGaugeAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit FlatGaugeAccessible(FlatGauge* gauge) : QAccessibleWidget(gauge, QAccessible::ProgressBar) { }

    void* interface_cast(QAccessible::InterfaceType type) override {
        // The cast matters: the value interface is a second base at its own address, which a plain
        // void pointer to this object would miss.
        if (type == QAccessible::ValueInterface) return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }
    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Value) return QString::number(gauge()->value());
        return QAccessibleWidget::text(kind);
    }

    QVariant currentValue() const override { return gauge()->value(); }
    void setCurrentValue(const QVariant&) override { }  // the bar only shows; presses seek
    QVariant maximumValue() const override { return 100; }
    QVariant minimumValue() const override { return 0; }
    QVariant minimumStepSize() const override { return 1; }

private:
    FlatGauge* gauge() const { return static_cast<FlatGauge*>(widget()); }
};

QAccessibleInterface* flatGaugeAccessible(const QString& className, QObject* object) {
    // Qt asks with the object's class name and then with those of its base classes, so a subclass
    // without an interface of its own also arrives here under FlatGauge's name. Null passes the
    // question on.
    if (className != QLatin1StringView(FlatGauge::staticMetaObject.className())) return nullptr;
    return new FlatGaugeAccessible(static_cast<FlatGauge*>(object));
}

}  // namespace

FlatGauge::FlatGauge(QWidget* parent) : QWidget(parent) {
    // A local static runs its initializer once, so the first gauge installs the factory for all
    // later ones.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(flatGaugeAccessible);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
    // Qt no longer clears the background, so paintEvent() must cover every pixel; its black fill
    // of the whole rectangle does.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::PointingHandCursor);
}

FlatGauge::~FlatGauge() = default;

void FlatGauge::setValue(int value) {
    value = std::clamp(value, 0, 100);
    // Compared after clamping: at 100, a call with 150 neither repaints nor tells screen readers
    // anything.
    if (value == value_) return;
    value_ = value;
    update();
    QAccessibleValueChangeEvent changed(this, value);
    QAccessible::updateAccessibility(&changed);
}

QSize FlatGauge::sizeHint() const { return {200, 25}; }

void FlatGauge::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect inner = rect().adjusted(1, 1, -1, -1);
    painter.fillRect(rect(), Qt::black);
    painter.fillRect(inner, background_);
    QRect filled = inner;
    // Multiplied before dividing, as these are whole numbers: 198 pixels at 50 give 99, while 50 /
    // 100 first would give 0.
    filled.setWidth(inner.width() * value_ / 100);
    painter.fillRect(filled, bar_);
}

void FlatGauge::mousePressEvent(QMouseEvent* event) {
    emit pressed(qRound(event->position().x()), event->button());
    event->accept();
}

}  // namespace shell
