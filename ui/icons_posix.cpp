/*
 * Draws SVG resources: icons on demand, pixmaps once at a fixed pixel size.
 */
#include <QPainter>
#include <QSvgRenderer>

#include "ui/icons.h"

namespace {
QString resourcePath(const QString& name) {
    return QStringLiteral(":/icons/%1.svg").arg(name);
}
}  // namespace

QIcon svgIcon(const QString& name) {
    return QIcon(resourcePath(name));
}

QPixmap svgPixmap(const QString& name, QSize logicalSize, qreal devicePixelRatio) {
    const QSize pixels = (QSizeF(logicalSize) * devicePixelRatio).toSize();
    QPixmap pixmap(pixels);
    pixmap.fill(Qt::transparent);
    QSvgRenderer renderer(resourcePath(name));
    QPainter painter(&pixmap);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(pixels)));
    painter.end();
    // Set only after painting, so that the painter works in device pixels: 16x16 at ratio 2 is
    // drawn as 32x32.
    pixmap.setDevicePixelRatio(devicePixelRatio);
    return pixmap;
}
