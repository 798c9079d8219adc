/*
 * Keeps at most one entry on Qt's stack of override cursors: setting pops them all first, and an
 * empty stack reads as the arrow.
 */
#include "ui/appcursor.h"

#include <QCursor>
#include <QGuiApplication>

void setAppCursor(Qt::CursorShape shape) {
    while (QGuiApplication::overrideCursor()) {
        QGuiApplication::restoreOverrideCursor();
    }
    if (shape != Qt::ArrowCursor) {
        QGuiApplication::setOverrideCursor(QCursor(shape));
    }
}

Qt::CursorShape appCursor() {
    const QCursor* c = QGuiApplication::overrideCursor();
    return c ? c->shape() : Qt::ArrowCursor;
}
