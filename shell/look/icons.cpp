// SPDX-License-Identifier: GPL-3.0-or-later
// Draws every icon on a 16-unit grid scaled to the requested size. Strokes sit on
// half-pixel centres so one-unit lines land on whole pixels at 16 and 32 px.
#include "shell/look/icons.h"

#include <QPainter>
#include <QPainterPath>

#include <functional>

namespace shell {

namespace {

// Each picture is a function that paints on a 16 by 16 grid, and draw runs it on a transparent
// pixmap scaled to the wanted size. imageListIcon finds the function through drawingFor and
// repeats it per size, so small versions are drawn anew and not shrunk. The drawing functions
// share one painter state: a pen or brush stays in force until replaced, and later shapes cover
// earlier ones, so the order of their lines matters.
const QColor cyan(56, 198, 218);
const QColor light(226, 238, 243);
const QColor red(229, 72, 77);
const QColor green(92, 207, 140);
const QColor grey(150, 166, 178);
const QColor navy(24, 36, 48);

using Drawing = std::function<void(QPainter&)>;

// Expects a size above zero, as a pixmap without pixels cannot be painted on.
QPixmap draw(int size, const Drawing& drawing) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // The divisor is a floating-point number so that sizes between multiples work: 24 pixels give
    // a factor of 1.5, where integer division would give 1.
    painter.scale(size / 16.0, size / 16.0);
    drawing(painter);
    return pixmap;
}

// The width is in grid units and scales with the picture: 1.0 is one pixel at 16 and two at 32.
QPen pen(const QColor& colour, qreal width = 1.0) {
    return QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// Edges at 2.5 and 13.5 make a one-unit stroke cover 2 to 3 and 13 to 14 exactly. It leaves a
// light pen and no brush behind, so callers set their own pen after it.
void box(QPainter& p) {
    p.setPen(pen(light));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(2.5, 2.5, 11, 11), 1.5, 1.5);
}

void check(QPainter& p) {
    box(p);
    p.setPen(pen(green, 2.0));
    p.drawPolyline(QPolygonF({{4.8, 8.2}, {7.0, 10.4}, {11.4, 5.4}}));
}

void uncheck(QPainter& p) {
    box(p);
    p.setPen(pen(grey, 2.0));
    p.drawLine(QPointF(5.5, 8), QPointF(10.5, 8));
}

// The triangle goes first so that the outline of the box covers its two straight edges.
void invert(QPainter& p) {
    p.setPen(Qt::NoPen);
    p.setBrush(cyan);
    p.drawPolygon(QPolygonF({{2.5, 2.5}, {13.5, 2.5}, {2.5, 13.5}}));
    box(p);
}

void add(QPainter& p) {
    p.setPen(pen(light));
    // Alpha 90 of 255 leaves the folder mostly see-through, so the solid badge stands out on it.
    p.setBrush(QColor(56, 198, 218, 90));
    QPainterPath folder;
    folder.moveTo(1.5, 3.5);
    folder.lineTo(6, 3.5);
    folder.lineTo(7.5, 5);
    folder.lineTo(13.5, 5);
    folder.lineTo(13.5, 13.5);
    folder.lineTo(1.5, 13.5);
    folder.closeSubpath();
    p.drawPath(folder);
    p.setPen(Qt::NoPen);
    p.setBrush(cyan);
    // Centre 12 plus radius 3.6 ends at 15.6, just inside the grid. A larger badge would be cut
    // off.
    p.drawEllipse(QPointF(12, 12), 3.6, 3.6);
    p.setPen(pen(navy, 1.4));
    p.drawLine(QPointF(12, 10), QPointF(12, 14));
    p.drawLine(QPointF(10, 12), QPointF(14, 12));
}

void cancel(QPainter& p) {
    p.setPen(Qt::NoPen);
    p.setBrush(red);
    p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
    p.setPen(pen(Qt::white, 1.8));
    p.drawLine(QPointF(5.5, 5.5), QPointF(10.5, 10.5));
    p.drawLine(QPointF(10.5, 5.5), QPointF(5.5, 10.5));
}

void save(QPainter& p) {
    // This pen outlines all three shapes below, and only the brush changes between them.
    p.setPen(pen(light));
    p.setBrush(QColor(56, 198, 218, 90));
    p.drawPolygon(QPolygonF({{2.5, 2.5}, {11.5, 2.5}, {13.5, 4.5}, {13.5, 13.5}, {2.5, 13.5}}));
    p.setBrush(light);
    p.drawRect(QRectF(5, 2.5, 5.5, 3.5));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(4.5, 8.5, 7, 5));
}

void render(QPainter& p) {
    p.setPen(Qt::NoPen);
    p.setBrush(red);
    p.drawEllipse(QRectF(1, 1, 14, 14));
    p.setBrush(Qt::white);
    // The corners average to (8, 8), so the triangle looks centred in the disc. Centring its
    // bounding box would make it seem shifted to the left.
    p.drawPolygon(QPolygonF({{6.2, 4.5}, {11.6, 8}, {6.2, 11.5}}));
}

void clear(QPainter& p) {
    p.setPen(pen(light));
    p.setBrush(Qt::NoBrush);
    p.drawLine(QPointF(2.5, 4.5), QPointF(13.5, 4.5));
    p.drawLine(QPointF(6.5, 4.5), QPointF(6.5, 2.5));
    p.drawLine(QPointF(6.5, 2.5), QPointF(9.5, 2.5));
    p.drawLine(QPointF(9.5, 2.5), QPointF(9.5, 4.5));
    // The bin narrows from 8 units at the lid to 6.4 at the bottom.
    p.drawPolygon(QPolygonF({{4, 4.5}, {12, 4.5}, {11.2, 13.5}, {4.8, 13.5}}));
    p.setPen(pen(red));
    p.drawLine(QPointF(6.5, 7), QPointF(6.5, 11.5));
    p.drawLine(QPointF(9.5, 7), QPointF(9.5, 11.5));
}

void preset(QPainter& p) {
    p.setPen(pen(light));
    for (const qreal y : {3.5, 8.5, 13.5})
        p.drawLine(QPointF(1.5, y), QPointF(14.5, y));
    // A dark outline separates each knob from the line it sits on. The knobs come after the lines
    // so that they cover them.
    p.setPen(pen(navy));
    p.setBrush(cyan);
    p.drawEllipse(QPointF(5, 3.5), 2, 2);
    p.drawEllipse(QPointF(11, 8.5), 2, 2);
    // Centre 13.5, radius 2 and half the pen width add up to 16, the very edge of the grid.
    p.drawEllipse(QPointF(7, 13.5), 2, 2);
}

// The switch has no default, which lets a compiler warn about an enumerator without a case. A new
// image needs a case here.
Drawing drawingFor(ImageIndex index) {
    switch (index) {
    case ImageIndex::check:
        return check;
    case ImageIndex::add:
        return add;
    case ImageIndex::cancel:
        return cancel;
    case ImageIndex::save:
        return save;
    case ImageIndex::render:
        return render;
    case ImageIndex::invert:
        return invert;
    case ImageIndex::clear:
        return clear;
    case ImageIndex::uncheck:
        return uncheck;
    case ImageIndex::preset:
        return preset;
    }
    // Reached only by a number cast to ImageIndex that matches no enumerator. It still yields a
    // drawing, which keeps the icon from being null.
    return check;
}

void program(QPainter& p) {
    p.setPen(Qt::NoPen);
    p.setBrush(navy);
    p.drawRoundedRect(QRectF(0.5, 0.5, 15, 15), 3.5, 3.5);
    p.setPen(pen(cyan, 1.1));
    // A waveform whose middle peak is a stamped mark: the watermark laid over sound.
    p.drawPolyline(QPolygonF({{2, 8}, {3.5, 6}, {5, 10}, {6.5, 8}, {8, 3}, {9.5, 13}, {11, 8}, {12.5, 6.5}, {14, 8}}));
    p.setPen(Qt::NoPen);
    p.setBrush(red);
    // Centred on (8, 3), the highest point of the waveform, and drawn last to lie on top of it.
    p.drawEllipse(QPointF(8, 3), 1.4, 1.4);
}

}  // namespace

QIcon imageListIcon(ImageIndex index) {
    QIcon icon;
    // Two real sizes let QIcon choose the fitting one, with 32 serving displays of double density.
    for (const int size : {16, 32})
        icon.addPixmap(draw(size, drawingFor(index)));
    return icon;
}

QPixmap playPicture(int size) {
    return draw(size, [](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(cyan);
        p.drawPolygon(QPolygonF({{4, 2.5}, {13.5, 8}, {4, 13.5}}));
    });
}

QPixmap stopPicture(int size) {
    return draw(size, [](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(red);
        p.drawRoundedRect(QRectF(3, 3, 10, 10), 1.5, 1.5);
    });
}

QPixmap programPicture(int size) { return draw(size, program); }

QIcon programIcon() {
    QIcon icon;
    // 64 is added for places that show a window icon larger than 32 pixels.
    for (const int size : {16, 32, 64})
        icon.addPixmap(programPicture(size));
    return icon;
}

}  // namespace shell
