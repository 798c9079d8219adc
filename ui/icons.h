// Pictures drawn in this repository as SVG (resources/icons/<name>.svg, in the
// resource system under ":/icons/<name>.svg"). On Windows the build renders
// them to PNGs instead, and these calls pick the rendering that fits.
#pragma once

#include <QIcon>
#include <QPixmap>
#include <QSize>
#include <QString>

// An icon that renders the SVG sharply at every size and device-pixel ratio.
QIcon svgIcon(const QString& name);

// The SVG rendered to a pixmap of `logicalSize` at `devicePixelRatio`.
QPixmap svgPixmap(const QString& name, QSize logicalSize, qreal devicePixelRatio);

// The application's own icon (window icon, About and notice pictures).
QIcon applicationIcon();
