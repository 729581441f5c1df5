// SPDX-License-Identifier: GPL-3.0-or-later
// Paints the check-box and radio indicators of the theme.
#include "shell/look/indicator_style.h"

#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStyleFactory>
#include <QStyleOption>
#include <QToolButton>

namespace shell {

namespace {

// Replaces three primitives of the base style, the check box, the radio button and the focus
// frame, and passes all others through. drawPrimitive saves the painter, sends the element to its
// drawing function and restores the painter. Both indicators take their colours from lookFor,
// which turns the state flags into an outline, an inside and a mark, and the check box then
// overrides some of them. Nothing is stored between calls: the state in the option decides
// everything.
const QColor ring(122, 143, 158);   // unchecked outline: clearly visible on the dark base
const QColor accent(56, 198, 218);  // hover, focus and checked outline
const QColor fill(31, 166, 187);    // checked box
const QColor dot(79, 211, 231);     // checked radio
const QColor tick(11, 20, 25);      // the tick on the cyan box
const QColor well(28, 36, 44);      // unchecked inside
const QColor pressedWell(37, 48, 57);
const QColor mutedRing(74, 90, 104);  // disabled
const QColor mutedWell(34, 42, 49);
const QColor mutedMark(108, 123, 135);

// Colours for one indicator in one state. The check box uses `mark` only when disabled, the radio
// button whenever it is on.
struct Look {
    QColor outline;
    QColor inside;
    QColor mark;
};

Look lookFor(const QStyleOption& option) {
    const bool enabled = option.state & QStyle::State_Enabled;
    // A partly checked box counts as marked, so it gets the accent outline like a checked one.
    const bool marked = option.state & (QStyle::State_On | QStyle::State_NoChange);
    // Decided first, so hover, focus and pressing have no effect on a disabled control.
    if (!enabled) return {mutedRing, mutedWell, mutedMark};
    const bool lit = option.state & (QStyle::State_MouseOver | QStyle::State_HasFocus);
    const QColor inside = option.state & QStyle::State_Sunken ? pressedWell : well;
    // A marked control keeps the accent outline without hover or focus, so for it those two change
    // nothing.
    return {lit || marked ? accent : ring, inside, dot};
}

void drawCheckBox(const QStyleOption& option, QPainter& painter) {
    const Look look = lookFor(option);
    const bool enabled = option.state & QStyle::State_Enabled;
    const bool on = option.state & QStyle::State_On;
    const bool partly = option.state & QStyle::State_NoChange;
    // Half-pixel inset so the one-pixel outline lands on whole pixels.
    const QRectF box = QRectF(option.rect).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(look.outline, 1.0));
    // The fill wins over the pressed colour: pressing shows on an empty box but not on a checked
    // one. A disabled box stays muted even when checked.
    painter.setBrush((on || partly) && enabled ? fill : look.inside);
    painter.drawRoundedRect(box, 2.0, 2.0);
    if (!on && !partly) return;
    const QColor mark = enabled ? tick : look.mark;
    const qreal w = box.width();
    const qreal h = box.height();
    // The stroke grows with the box but never drops below 1.5. An 18-pixel indicator has a box 17
    // wide and a stroke of about 2.4, while a 10-pixel one would get 1.3 and is raised to 1.5.
    painter.setPen(QPen(mark, qMax(1.5, w / 7.0), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    // The partial state draws a level dash and returns before the tick.
    if (partly) {
        painter.drawLine(QPointF(box.left() + w * 0.28, box.center().y()),
                         QPointF(box.right() - w * 0.28, box.center().y()));
        return;
    }
    // The points are fractions of the box, so the tick keeps its shape at any size. In a box 17
    // wide its lowest point is about 7.3 from the left and 12.2 from the top.
    painter.drawPolyline(QPolygonF({{box.left() + w * 0.24, box.top() + h * 0.52},
                                    {box.left() + w * 0.43, box.top() + h * 0.72},
                                    {box.left() + w * 0.77, box.top() + h * 0.30}}));
}

void drawRadio(const QStyleOption& option, QPainter& painter) {
    const Look look = lookFor(option);
    const QRectF circle = QRectF(option.rect).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(look.outline, 1.0));
    painter.setBrush(look.inside);
    painter.drawEllipse(circle);
    if (!(option.state & QStyle::State_On)) return;
    // 27% off each side leaves a dot 46% as wide as the circle: 13 wide gives an inset of 3.5 and
    // a dot of about 6.
    const qreal inset = circle.width() * 0.27;
    painter.setPen(Qt::NoPen);
    painter.setBrush(look.mark);
    painter.drawEllipse(circle.adjusted(inset, inset, -inset, -inset));
}

// A clear outline around the text of the control that has the keyboard. Buttons
// show focus on their own border instead.
void drawFocusRect(const QStyleOption& option, QPainter& painter, const QWidget* widget) {
    // Returning here draws no frame at all, not the one of the base style. Without a widget both
    // casts give null and the outline is drawn.
    if (qobject_cast<const QPushButton*>(widget) || qobject_cast<const QToolButton*>(widget)) return;
    // A copy, because the shared accent is constant and other elements need it opaque.
    QColor outline = accent;
    outline.setAlpha(200);
    painter.setPen(QPen(outline, 1.0));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(option.rect).adjusted(0.5, 0.5, -0.5, -0.5), 2.0, 2.0);
}

}  // namespace

// Without a base, Fusion is created by name, so the look does not depend on the platform's default
// style. QProxyStyle takes ownership of the style it is given.
IndicatorStyle::IndicatorStyle(QStyle* base)
    : QProxyStyle(base ? base : QStyleFactory::create(QStringLiteral("Fusion"))) { }

IndicatorStyle::~IndicatorStyle() = default;

void IndicatorStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                   const QWidget* widget) const {
    // A null option or painter also goes to the base style, so the drawing functions can take
    // references.
    if (!option || !painter
        || (element != PE_IndicatorCheckBox && element != PE_IndicatorRadioButton && element != PE_FrameFocusRect)) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    // Paired with the restore below, so the pen, brush and antialiasing set here do not leak into
    // what the caller paints next. Each path between the two has to reach the restore.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (element == PE_IndicatorCheckBox)
        drawCheckBox(*option, *painter);
    else if (element == PE_IndicatorRadioButton)
        drawRadio(*option, *painter);
    else
        drawFocusRect(*option, *painter, widget);
    painter->restore();
}

}  // namespace shell
