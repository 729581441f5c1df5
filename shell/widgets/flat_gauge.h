// SPDX-License-Identifier: GPL-3.0-or-later
// The preview position bar: 0 to 100, values outside shown as the nearest end,
// and every mouse press reported with the pointer's x.
#pragma once

#include <QColor>
#include <QWidget>

namespace shell {

class FlatGauge : public QWidget {
    Q_OBJECT
public:
    explicit FlatGauge(QWidget* parent = nullptr);
    ~FlatGauge() override;

    int value() const { return value_; }
    // Sets the position; values below 0 or above 100 become 0 or 100.
    void setValue(int value);

    QSize sizeHint() const override;

signals:
    // Any mouse button pressed on the bar, at x pixels from its left edge.
    void pressed(int x, Qt::MouseButton button);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    int value_ = 0;
    QColor bar_ {31, 63, 95};
    QColor background_ {51, 102, 153};
};

}  // namespace shell
