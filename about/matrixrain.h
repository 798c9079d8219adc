// The falling-characters animation of the About window: columns of green
// characters with a bright head and a dim trail wiped 40 rows behind it.
//
// Frames are drawn into one persistent image (`outCanvas`) that the window
// copies to the screen in its paint events; after each frame the window is
// told which rectangles changed. All sizes here are device pixels, so a cell
// is 8 x 12 physical pixels at every screen scale.
#pragma once

#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

struct TDrop {
    std::int32_t col;     // grid column, fixed for the drop's life
    std::int32_t row;     // grid row of the head, 0..matrixHeight + 1
    std::int32_t speed;   // the head moves one row every `speed` frames (1..3)
    std::int32_t bright;  // brightness of the current pass (0..99)
};

inline constexpr int MaxDrops = 5000;

// State shared by every About window; only one exists at a time. The drops
// live in one fixed array for the whole process, so frames never allocate.
namespace rain {
extern QString rainChars;
extern std::array<TDrop, MaxDrops> drops;
extern int dropCount;
extern std::int32_t frameCount;

// The generator is seeded from the clock once; tests seed it for repeatable
// drops.
void seedRandom(std::uint32_t seed);

struct Rgb {
    int red;
    int green;
    int blue;
};
// Head and trail colours of a drop of brightness `bright` (0..99).
Rgb headColour(int bright);
Rgb trailColour(int bright);
}  // namespace rain

class MatrixRain {
public:
    // Receives the cells changed since the last report as non-overlapping
    // rectangles (device pixels) in y-x banded order, the form
    // QRegion::setRects takes.
    using RepaintFn = std::function<void(const QRect* rects, int count)>;

    void setRepaint(RepaintFn repaint) { repaint_ = std::move(repaint); }

    // Captures the window's outer size for the grid, then InitMatrix.
    void StartRain(QSize outerSize, QSize clientSize, qreal devicePixelRatio);
    // Clears the surface to the client size (device pixels) and reseeds the
    // drops; the grid stays as StartRain computed it.
    void InitMatrix(QSize clientSize, qreal devicePixelRatio);
    void SeedDrops();
    void AddDrop();
    void RainStep();
    void DrawDrop(TDrop& drop, int charIndex);
    // Reports the cells drawn since the last report; RainStep ends with it.
    void flushRepaint();

    const QImage& outCanvas() const { return outCanvas_; }
    int matrixWidth() const { return matrixWidth_; }
    int matrixHeight() const { return matrixHeight_; }
    int charWidth() const { return charWidth_; }
    int charHeight() const { return charHeight_; }
    int bitmapWidth() const { return bitmapWidth_; }
    int bitmapHeight() const { return bitmapHeight_; }

private:
    // One character pre-rendered as coverage (0..255) over its opaque box,
    // which is the character's advance wide and one cell high.
    struct Glyph {
        int width = 0;
        std::vector<std::uint8_t> coverage;
    };

    void renderGlyphs();
    void fillCell(int x, int y, int width);
    void drawGlyph(const Glyph& glyph, int x, int y, rain::Rgb colour);
    void touchCells(int col, int firstRow, int lastRow, int pixelWidth);

    QImage outCanvas_;
    std::vector<Glyph> glyphs_;
    RepaintFn repaint_;
    // One flag per cell drawn in the current frame, and the rectangles built
    // from them; both sized when the grid is, so frames do not allocate.
    std::vector<std::uint8_t> touched_;
    std::vector<QRect> dirtyRects_;
    int touchedColumns_ = 0;
    int touchedRows_ = 0;
    int matrixWidth_ = 0;
    int matrixHeight_ = 0;
    int charWidth_ = 8;
    int charHeight_ = 12;
    int bitmapWidth_ = 0;
    int bitmapHeight_ = 0;
};
