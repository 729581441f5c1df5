// SPDX-License-Identifier: GPL-3.0-or-later
// The theme's own check-box and radio indicators and focus frame, drawn over Fusion so
// the checked state and the keyboard focus stand out on the dark surfaces.
#pragma once

#include <QProxyStyle>

namespace shell {

// Fusion with cyan indicators: a filled box with a dark tick, a cyan dot in a ring, a
// cyan outline on hover and keyboard focus, muted greys when disabled; and a cyan focus
// frame around the text of the control that has the keyboard. Everything else is Fusion's. Takes ownership of `base`; a null `base` means Fusion itself.
class IndicatorStyle : public QProxyStyle {
    Q_OBJECT
public:
    explicit IndicatorStyle(QStyle* base = nullptr);
    ~IndicatorStyle() override;

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
};

}  // namespace shell
