#include "ui/windowdrag.h"

#include <QMouseEvent>
#include <QWidget>

bool WindowDrag::press(const QMouseEvent& event) {
    if (event.button() == Qt::RightButton) {
        return false;
    }
    const QPoint point = event.globalPosition().toPoint();
    dx = point.x();
    dy = point.y();
    dragging = true;
    return true;
}

bool WindowDrag::move(QWidget& window, const QMouseEvent& event) {
    if (!dragging) {
        return false;
    }
    const QPoint point = event.globalPosition().toPoint();
    window.move(window.x() + point.x() - dx, window.y() + point.y() - dy);
    dx = point.x();
    dy = point.y();
    return true;
}

bool WindowDrag::release() {
    const bool was = dragging;
    dragging = false;
    return was;
}
