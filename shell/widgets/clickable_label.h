// SPDX-License-Identifier: GPL-3.0-or-later
// A label that reports clicks, double clicks, presses with x and the pointer's
// coming and going, for labels that act like controls. Given a focus policy, it takes
// the keyboard, shows a focus frame and counts Enter and Space as a click.
#pragma once

#include <QLabel>

namespace shell {

class ClickableLabel : public QLabel {
    Q_OBJECT
public:
    explicit ClickableLabel(const QString& text = {}, QWidget* parent = nullptr);
    ~ClickableLabel() override;

signals:
    void clicked();
    void doubleClicked();
    void pressed(int x, Qt::MouseButton button);
    void entered();
    void left();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace shell
