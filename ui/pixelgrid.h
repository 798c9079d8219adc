// Keeps widgets' edges on whole device pixels of their window.
//
// At a fractional scale (125 %, 150 %, 175 %) a widget at a whole logical
// pixel can start between two device pixels. Its clip is rounded one way and
// the style's one-pixel frame line the other, so a side of the frame is lost
// or a neighbour's clip takes it. On the grid of logical pixels that fall on
// whole device pixels (every 4th at 125 % and 175 %, every 2nd at 150 %)
// both agree.
#pragma once

#include <QList>
#include <QPointer>
#include <QRect>
#include <QWidget>

// The spacing in logical pixels of the grid at `ratio` device pixels per
// logical one: 1 where every logical pixel is whole (100 %, 200 %), 1 too
// where no small spacing is (a ratio like 1.1).
int pixelGridStep(qreal ratio);

class QAbstractScrollArea;

// A scroll area's viewport starts a logical pixel inside the area's frame,
// between device pixels at a fractional scale, and when it fills its own
// background its clip takes the frame's inner edge. Here the area fills
// behind its frame in the viewport's colour and the viewport stays clear.
void fillBehindViewport(QAbstractScrollArea* area);

// The part of `rect` (logical pixels) that covers whole device pixels at
// `ratio`: the same rect where every logical pixel is whole.
QRectF onWholeDevicePixels(const QRect& rect, qreal ratio);

class PixelGrid {
public:
    // Rounds in the coordinates of `window`, whose top-left corner is a
    // whole device pixel.
    explicit PixelGrid(QWidget* window) : window_(window) {}

    // Keeps `widget` at its present geometry in its parent, the place that
    // every snap() rounds from. A parent is kept before its children.
    void keep(QWidget* widget);

    // Moves every kept widget to the grid nearest its place, for the
    // window's present scale. Edges that meet stay met; no edge crosses
    // another.
    void snap();

private:
    struct Place {
        QPointer<QWidget> widget;
        QRect rect;  // in its parent's coordinates
    };
    QWidget* window_;
    QList<Place> places_;
};
