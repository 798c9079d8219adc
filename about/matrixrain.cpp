#include "about/matrixrain.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>
#include <algorithm>
#include <chrono>

#include "ui/fonts.h"

namespace rain {

QString rainChars;
std::array<TDrop, MaxDrops> drops{};
int dropCount = 0;
std::int32_t frameCount = 0;

namespace {

// Qt's generator, not a std::mt19937 of our own: in the static Windows
// build Qt's code calls the engine's out-of-line members and was compiled
// knowing which registers its own copy of them leaves alone; a copy of ours,
// chosen by the linker, clobbers one of those and crashes Qt's random
// numbers (QTemporaryDir, QHash seeds).
QRandomGenerator& generator() {
    static QRandomGenerator gen(
        static_cast<quint32>(std::chrono::steady_clock::now().time_since_epoch().count()));
    return gen;
}

int randomIn(int low, int high) {
    return generator().bounded(low, high + 1);
}

Rgb colourOfLevel(int level) {
    return {level * 150 / 255, level, level * 100 / 255};
}

}  // namespace

void seedRandom(std::uint32_t seed) {
    generator().seed(seed);
}

Rgb headColour(int bright) {
    return colourOfLevel(bright * 255 / 100);
}

Rgb trailColour(int bright) {
    return colourOfLevel(bright * 255 / 100 / 3);
}

}  // namespace rain

namespace {

constexpr int kTailDistance = 40;
constexpr QRgb kBlack = 0xFF000000u;

// The cell height includes the font's internal leading, so the face is
// shrunk until its full line height fits one cell.
// Aliased, so every pixel of a character shows the drop's exact colour.
QFont cellFont(int cellHeight) {
    QFont font = tahomaFont(cellHeight);
    font.setStyleStrategy(QFont::NoAntialias);
    for (int size = cellHeight; size > 1; --size) {
        font.setPixelSize(size);
        if (QFontMetrics(font).height() <= cellHeight) {
            break;
        }
    }
    return font;
}

}  // namespace

void MatrixRain::StartRain(QSize outerSize, QSize clientSize, qreal devicePixelRatio) {
    rain::frameCount = 0;
    bitmapWidth_ = outerSize.width();
    bitmapHeight_ = outerSize.height();
    InitMatrix(clientSize, devicePixelRatio);
}

void MatrixRain::InitMatrix(QSize clientSize, qreal devicePixelRatio) {
    if (outCanvas_.size() != clientSize) {
        outCanvas_ = QImage(clientSize, QImage::Format_RGB32);
    }
    outCanvas_.setDevicePixelRatio(devicePixelRatio);
    outCanvas_.fill(kBlack);

    charWidth_ = 8;
    charHeight_ = 12;
    renderGlyphs();
    matrixWidth_ = bitmapWidth_ / charWidth_;
    matrixHeight_ = bitmapHeight_ / charHeight_;
    // Heads reach row matrixHeight + 1; a character wider than a cell
    // reaches into the next column.
    touchedColumns_ = matrixWidth_ + 1;
    touchedRows_ = matrixHeight_ + 2;
    touched_.assign(static_cast<std::size_t>(touchedColumns_ * touchedRows_), 0);
    dirtyRects_.clear();
    dirtyRects_.reserve(touched_.size() + 1);
    SeedDrops();
    if (repaint_) {
        const QRect all = outCanvas_.rect();
        repaint_(&all, 1);
    }
}

void MatrixRain::renderGlyphs() {
    const QFont font = cellFont(charHeight_);
    const QFontMetrics metrics(font);
    glyphs_.clear();
    for (const QChar ch : rain::rainChars) {
        Glyph glyph;
        glyph.width = std::clamp(metrics.horizontalAdvance(ch), 1, 2 * charWidth_);
        QImage image(glyph.width, charHeight_, QImage::Format_RGB32);
        image.fill(kBlack);
        {
            // The outline, filled without antialiasing, not drawText: the
            // coverage is then the raster engine's own on every system. (The
            // Windows GDI font engine leaves aliased glyphs out of a QImage
            // under Wine, so the rain came out black there.)
            QPainterPath outline;
            outline.addText(0, metrics.ascent(), font, QString(ch));
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing, false);
            painter.fillPath(outline, Qt::white);
        }
        glyph.coverage.resize(static_cast<std::size_t>(glyph.width * charHeight_));
        for (int y = 0; y < charHeight_; ++y) {
            for (int x = 0; x < glyph.width; ++x) {
                glyph.coverage[static_cast<std::size_t>(y * glyph.width + x)] =
                    static_cast<std::uint8_t>(qGreen(image.pixel(x, y)));
            }
        }
        glyphs_.push_back(std::move(glyph));
    }
}

void MatrixRain::SeedDrops() {
    rain::dropCount = 0;
    for (int i = 0; i < 2 * matrixWidth_; ++i) {
        AddDrop();
    }
}

void MatrixRain::AddDrop() {
    if (rain::dropCount >= MaxDrops || matrixWidth_ <= 0) {
        return;
    }
    TDrop& drop = rain::drops[static_cast<std::size_t>(rain::dropCount)];
    drop.col = rain::dropCount % matrixWidth_;
    drop.row = rain::randomIn(0, std::max(matrixHeight_ - 1, 0));
    drop.speed = rain::randomIn(1, 3);
    drop.bright = rain::randomIn(0, 99);
    ++rain::dropCount;
}

void MatrixRain::RainStep() {
    const int charCount = static_cast<int>(glyphs_.size());
    for (int i = 0; i < rain::dropCount; ++i) {
        TDrop& drop = rain::drops[static_cast<std::size_t>(i)];
        const int charIndex = charCount > 0 ? rain::randomIn(0, charCount - 1) : -1;
        DrawDrop(drop, charIndex);
        if (rain::frameCount % drop.speed != 0) {
            continue;
        }
        ++drop.row;
        if (drop.row > matrixHeight_ + 1) {
            drop.row = 0;
            drop.speed = rain::randomIn(1, 3);
            drop.bright = rain::randomIn(0, 99);
        }
    }
    flushRepaint();
    // Wraps like the 32-bit counter it is instead of overflowing.
    rain::frameCount = static_cast<std::int32_t>(static_cast<std::uint32_t>(rain::frameCount) + 1u);
}

void MatrixRain::DrawDrop(TDrop& drop, int charIndex) {
    const int x = drop.col * charWidth_;

    int tail = drop.row - kTailDistance;
    while (tail < 0) {
        tail += matrixHeight_ + 1;
    }
    fillCell(x, tail * charHeight_, charWidth_);
    touchCells(drop.col, tail, tail, charWidth_);

    if (charIndex < 0) {
        return;
    }
    const Glyph& glyph = glyphs_[static_cast<std::size_t>(charIndex)];
    int top = drop.row * charHeight_;
    if (drop.row > 0) {
        top -= charHeight_;
        drawGlyph(glyph, x, top, rain::trailColour(drop.bright));
    }
    drawGlyph(glyph, x, drop.row * charHeight_, rain::headColour(drop.bright));
    touchCells(drop.col, top / charHeight_, drop.row, glyph.width);
}

void MatrixRain::touchCells(int col, int firstRow, int lastRow, int pixelWidth) {
    const int lastCol = std::min(col + (pixelWidth - 1) / charWidth_, touchedColumns_ - 1);
    for (int row = std::max(firstRow, 0); row <= lastRow && row < touchedRows_; ++row) {
        for (int c = std::max(col, 0); c <= lastCol; ++c) {
            touched_[static_cast<std::size_t>(row * touchedColumns_ + c)] = 1;
        }
    }
}

void MatrixRain::flushRepaint() {
    dirtyRects_.clear();
    const QRect canvas = outCanvas_.rect();
    for (int row = 0; row < touchedRows_; ++row) {
        std::uint8_t* flags = touched_.data() + static_cast<std::ptrdiff_t>(row * touchedColumns_);
        for (int col = 0; col < touchedColumns_;) {
            if (!flags[col]) {
                ++col;
                continue;
            }
            const int first = col;
            while (col < touchedColumns_ && flags[col]) {
                flags[col++] = 0;
            }
            const QRect run = QRect(first * charWidth_, row * charHeight_,
                                    (col - first) * charWidth_, charHeight_)
                                  .intersected(canvas);
            if (!run.isEmpty()) {
                dirtyRects_.push_back(run);
            }
        }
    }
    if (repaint_ && !dirtyRects_.empty()) {
        repaint_(dirtyRects_.data(), static_cast<int>(dirtyRects_.size()));
    }
}

void MatrixRain::fillCell(int x, int y, int width) {
    const int left = std::max(x, 0);
    const int right = std::min(x + width, outCanvas_.width());
    const int bottom = std::min(y + charHeight_, outCanvas_.height());
    for (int row = std::max(y, 0); row < bottom && left < right; ++row) {
        auto* line = reinterpret_cast<QRgb*>(outCanvas_.scanLine(row));
        std::fill(line + left, line + right, kBlack);
    }
}

void MatrixRain::drawGlyph(const Glyph& glyph, int x, int y, rain::Rgb colour) {
    const int left = std::max(x, 0);
    const int right = std::min(x + glyph.width, outCanvas_.width());
    const int bottom = std::min(y + charHeight_, outCanvas_.height());
    for (int row = std::max(y, 0); row < bottom; ++row) {
        auto* line = reinterpret_cast<QRgb*>(outCanvas_.scanLine(row));
        const std::uint8_t* coverage =
            glyph.coverage.data() + static_cast<std::ptrdiff_t>((row - y) * glyph.width);
        for (int column = left; column < right; ++column) {
            // The character is drawn on an opaque black box, so blending with
            // black is a plain scale by coverage.
            const int c = coverage[column - x];
            line[column] = qRgb((colour.red * c + 127) / 255, (colour.green * c + 127) / 255,
                                (colour.blue * c + 127) / 255);
        }
    }
}
