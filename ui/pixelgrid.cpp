#include "ui/pixelgrid.h"

#include <QAbstractScrollArea>
#include <QHash>
#include <QLayout>
#include <cmath>

int pixelGridStep(qreal ratio) {
    // Larger spacings would move a control too far from its place.
    for (int step = 1; step <= 4; ++step) {
        const qreal devicePixels = step * ratio;
        if (std::abs(devicePixels - std::round(devicePixels)) < 0.001) {
            return step;
        }
    }
    return 1;
}

void fillBehindViewport(QAbstractScrollArea* area) {
    area->setBackgroundRole(area->viewport()->backgroundRole());
    area->setAutoFillBackground(true);
    area->viewport()->setAutoFillBackground(false);
}

QRectF onWholeDevicePixels(const QRect& rect, qreal ratio) {
    const qreal left = std::ceil(rect.left() * ratio) / ratio;
    const qreal top = std::ceil(rect.top() * ratio) / ratio;
    const qreal right = std::floor((rect.right() + 1) * ratio) / ratio;
    const qreal bottom = std::floor((rect.bottom() + 1) * ratio) / ratio;
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

namespace {

// The nearest grid line; halfway rounds down, the same for every edge, so
// edges keep their order.
int snapped(int logical, int step) {
    const int below = logical - ((logical % step) + step) % step;
    return logical - below > step / 2 ? below + step : below;
}

}  // namespace

void PixelGrid::keep(QWidget* widget) {
    places_.append({widget, widget->geometry()});
}

void PixelGrid::snap() {
    // The window's own layout (menu bar, central widget) places the parents
    // that are not kept; it must be settled first.
    if (QLayout* layout = window_->layout()) {
        layout->activate();
    }
    const int step = pixelGridStep(window_->devicePixelRatioF());
    // Where each kept widget's place is in the window before rounding: a
    // child rounds from its parent's place, not from where the parent was
    // rounded to, so edges that meet round alike.
    QHash<const QWidget*, QPoint> unrounded;
    for (const Place& place : places_) {
        QWidget* widget = place.widget;
        if (!widget) {
            continue;
        }
        const QWidget* parent = widget->parentWidget();
        const auto parentPlace = unrounded.constFind(parent);
        const QRect rect = place.rect.translated(
            parentPlace != unrounded.constEnd() ? *parentPlace : parent->mapTo(window_, QPoint()));
        unrounded.insert(widget, rect.topLeft());
        const QPoint topLeft(snapped(rect.left(), step), snapped(rect.top(), step));
        const QPoint end(snapped(rect.right() + 1, step), snapped(rect.bottom() + 1, step));
        const QPoint origin = parent->mapTo(window_, QPoint());
        widget->setGeometry(
            QRect(topLeft - origin, QSize(end.x() - topLeft.x(), end.y() - topLeft.y())));
    }
}
