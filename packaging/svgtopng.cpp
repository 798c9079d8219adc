// Build tool: renders an SVG file into bitmaps drawn from the same picture, for
// the icon theme and for the Windows build, whose Qt has no SVG support.
//   pendrel_svgtopng INPUT.svg OUTPUT.png SIZE|WIDTHxHEIGHT
//   pendrel_svgtopng INPUT.svg OUTPUT.ico SIZE...
// An .ico holds one PNG-compressed square image per size (Windows Vista and
// later read those at every size).
#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QSize>
#include <QString>
#include <QSvgRenderer>
#include <QtEndian>
#include <cstdio>

namespace {

constexpr int kMaxSide = 4096;

// "48" is 48x48; "344x105" is that width and height.
bool parseSize(const char* text, QSize& size) {
    const QString value = QString::fromLocal8Bit(text);
    const QStringList parts = value.split(QLatin1Char('x'));
    if (parts.size() > 2) {
        return false;
    }
    bool widthOk = false;
    bool heightOk = false;
    const int width = parts.front().toInt(&widthOk);
    const int height = parts.size() == 2 ? parts.back().toInt(&heightOk) : width;
    if (parts.size() == 1) {
        heightOk = widthOk;
    }
    if (!widthOk || !heightOk || width < 1 || height < 1 || width > kMaxSide || height > kMaxSide) {
        return false;
    }
    size = QSize(width, height);
    return true;
}

QImage render(QSvgRenderer& renderer, QSize size) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter);
    painter.end();
    return image;
}

QByteArray pngBytes(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

void appendLe16(QByteArray& out, quint16 value) {
    const quint16 le = qToLittleEndian(value);
    out.append(reinterpret_cast<const char*>(&le), sizeof le);
}

void appendLe32(QByteArray& out, quint32 value) {
    const quint32 le = qToLittleEndian(value);
    out.append(reinterpret_cast<const char*>(&le), sizeof le);
}

// ICONDIR, one ICONDIRENTRY per image, then the PNG data of each.
QByteArray iconFile(const QList<QByteArray>& pngs, const QList<int>& sides) {
    constexpr int kHeader = 6;
    constexpr int kEntry = 16;
    QByteArray out;
    appendLe16(out, 0);  // reserved
    appendLe16(out, 1);  // icon, not cursor
    appendLe16(out, static_cast<quint16>(pngs.size()));
    quint32 offset = kHeader + kEntry * static_cast<quint32>(pngs.size());
    for (qsizetype i = 0; i < pngs.size(); ++i) {
        const char side = static_cast<char>(sides[i] >= 256 ? 0 : sides[i]);  // 0 means 256
        out.append(side);
        out.append(side);
        out.append('\0');     // no palette
        out.append('\0');     // reserved
        appendLe16(out, 1);   // colour planes
        appendLe16(out, 32);  // bits per pixel
        appendLe32(out, static_cast<quint32>(pngs[i].size()));
        appendLe32(out, offset);
        offset += static_cast<quint32>(pngs[i].size());
    }
    for (const QByteArray& png : pngs) {
        out.append(png);
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr,
                     "usage: %s INPUT.svg OUTPUT.png SIZE|WIDTHxHEIGHT\n"
                     "       %s INPUT.svg OUTPUT.ico SIZE...\n",
                     argv[0], argv[0]);
        return 2;
    }
    // Pictures with text need fonts, and fonts need an application; no
    // display is needed to draw into an image.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication app(argc, argv);
    const QString output = QString::fromLocal8Bit(argv[2]);
    const bool icon = output.endsWith(QLatin1String(".ico"), Qt::CaseInsensitive);
    if (!icon && argc != 4) {
        std::fprintf(stderr, "%s: a PNG takes one size\n", argv[0]);
        return 2;
    }
    QList<QSize> sizes;
    for (int i = 3; i < argc; ++i) {
        QSize size;
        if (!parseSize(argv[i], size) ||
            (icon && (size.width() != size.height() || size.width() > 256))) {
            std::fprintf(stderr, "%s: bad size '%s'\n", argv[0], argv[i]);
            return 2;
        }
        sizes.append(size);
    }
    QSvgRenderer renderer(QString::fromLocal8Bit(argv[1]));
    if (!renderer.isValid()) {
        std::fprintf(stderr, "%s: cannot read SVG '%s'\n", argv[0], argv[1]);
        return 1;
    }
    bool written = false;
    if (icon) {
        QList<QByteArray> pngs;
        QList<int> sides;
        for (const QSize& size : sizes) {
            pngs.append(pngBytes(render(renderer, size)));
            sides.append(size.width());
        }
        QFile file(output);
        written = !pngs.contains(QByteArray()) && file.open(QIODevice::WriteOnly) &&
                  file.write(iconFile(pngs, sides)) >= 0 && file.flush();
    } else {
        written = render(renderer, sizes.front()).save(output, "PNG");
    }
    if (!written) {
        std::fprintf(stderr, "%s: cannot write '%s'\n", argv[0], argv[2]);
        return 1;
    }
    return 0;
}
