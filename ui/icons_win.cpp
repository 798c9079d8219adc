#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QList>

#include "ui/icons.h"

// Qt for Windows is built without SVG support: the build renders each picture
// to PNGs at the sizes the program shows it (":/icons/<name>/<w>x<h>.png").
namespace {

struct Rendering {
    QString path;
    QSize pixels;
};

QList<Rendering> renderings(const QString& name) {
    QList<Rendering> found;
    const QDir folder(QStringLiteral(":/icons/") + name);
    const QStringList files = folder.entryList({QStringLiteral("*.png")}, QDir::Files);
    for (const QString& file : files) {
        const QString path = folder.filePath(file);
        const QSize pixels = QImageReader(path).size();
        if (pixels.isValid()) {
            found.append({path, pixels});
        }
    }
    return found;
}

}  // namespace

QIcon svgIcon(const QString& name) {
    QIcon icon;
    for (const Rendering& rendering : renderings(name)) {
        icon.addFile(rendering.path, rendering.pixels);
    }
    return icon;
}

QPixmap svgPixmap(const QString& name, QSize logicalSize, qreal devicePixelRatio) {
    const QSize pixels = (QSizeF(logicalSize) * devicePixelRatio).toSize();
    // The rendering of exactly these pixels; else the smallest larger one
    // (or the largest of all) scaled to them.
    const Rendering* best = nullptr;
    const QList<Rendering> all = renderings(name);
    for (const Rendering& rendering : all) {
        const bool covers = rendering.pixels.width() >= pixels.width() &&
                            rendering.pixels.height() >= pixels.height();
        const bool bestCovers = best && best->pixels.width() >= pixels.width() &&
                                best->pixels.height() >= pixels.height();
        if (!best || (covers && (!bestCovers || rendering.pixels.width() < best->pixels.width())) ||
            (!covers && !bestCovers && rendering.pixels.width() > best->pixels.width())) {
            best = &rendering;
        }
    }
    QPixmap pixmap;
    if (best) {
        pixmap.load(best->path);
    }
    if (pixmap.isNull()) {
        pixmap = QPixmap(pixels);
        pixmap.fill(Qt::transparent);
    } else if (pixmap.size() != pixels) {
        pixmap = pixmap.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    pixmap.setDevicePixelRatio(devicePixelRatio);
    return pixmap;
}
