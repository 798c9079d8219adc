// The rain animation driven frame by frame, without a window or a timer.
#include <QtTest>

#include "about/matrixrain.h"

namespace {

// The cell size at ratio 1.0, which every rain here uses;
// grid_comesFromOuterSize_twoDropsPerColumn checks both numbers against charWidth() and
// charHeight().
constexpr int kCell = 8;
constexpr int kRowHeight = 12;

// The brightest pixel of a cell (by green, then red, then blue): a glyph's
// fully covered pixels carry exactly the drawing colour.
QRgb brightestInCell(const QImage& image, int col, int row) {
    QRgb best = qRgb(0, 0, 0);
    for (int y = row * kRowHeight; y < (row + 1) * kRowHeight && y < image.height(); ++y) {
        for (int x = col * kCell; x < (col + 1) * kCell && x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (std::tuple(qGreen(p), qRed(p), qBlue(p)) >
                std::tuple(qGreen(best), qRed(best), qBlue(best))) {
                best = p;
            }
        }
    }
    return best;
}

bool cellIsBlack(const QImage& image, int col, int row) {
    // Any channel above zero beats the starting black in the comparison, so black as the brightest
    // means every pixel is black.
    return brightestInCell(image, col, row) == qRgb(0, 0, 0);
}

// A rain over a window of the given outer size whose client area is the same.
void startRain(MatrixRain& rain, QSize size) {
    rain::rainChars = QStringLiteral("tol");
    rain.StartRain(size, size, 1.0);
}

}  // namespace

// The drops, their count, the frame counter and the characters live in namespace rain and outlast
// a single MatrixRain. Each test therefore starts a rain of its own, and
// rainStep_movesAndRestartsDrops writes the drops and counters directly to set up one exact
// situation before it calls RainStep.
class MatrixRainTest : public QObject {
    Q_OBJECT
private slots:
    void init() { rain::seedRandom(12345); }

    void grid_comesFromOuterSize_twoDropsPerColumn_data();
    void grid_comesFromOuterSize_twoDropsPerColumn();
    void seeding_stopsAtMaxDrops();
    void initMatrix_keepsGridAndFrameCount_startRainResetsFrames();
    void sameSeed_sameDrops();

    void drawDrop_headAndTrailColours_data();
    void drawDrop_headAndTrailColours();
    void drawDrop_wipesOnlyTheTailCell_data();
    void drawDrop_wipesOnlyTheTailCell();

    void rainStep_movesAndRestartsDrops_data();
    void rainStep_movesAndRestartsDrops();
    void rainStep_reportsOnlyTouchedCells();
};

void MatrixRainTest::grid_comesFromOuterSize_twoDropsPerColumn_data() {
    QTest::addColumn<QSize>("outer");
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("rows");

    // Both divisions drop the rest: 455 / 8 = 56 and 400 / 12 = 33. The fixed client size of 100 x
    // 60 would give 12 columns and 5 rows.
    QTest::newRow("455 wide cuts the last column") << QSize(455, 400) << 56 << 33;
    QTest::newRow("one column") << QSize(8, 12) << 1 << 1;
    QTest::newRow("exactly 5000 drops") << QSize(2500 * 8, 100) << 2500 << 8;
}

void MatrixRainTest::grid_comesFromOuterSize_twoDropsPerColumn() {
    QFETCH(QSize, outer);
    QFETCH(int, columns);
    QFETCH(int, rows);

    MatrixRain rain;
    rain::rainChars = QStringLiteral("tol");
    // The client area is smaller than the outer size; the grid ignores it.
    rain.StartRain(outer, QSize(100, 60), 1.0);

    QCOMPARE(rain.charWidth(), 8);
    QCOMPARE(rain.charHeight(), 12);
    QCOMPARE(rain.matrixWidth(), columns);
    QCOMPARE(rain.matrixHeight(), rows);
    QCOMPARE(rain.outCanvas().size(), QSize(100, 60));
    QCOMPARE(rain::dropCount, 2 * columns);

    std::vector<int> perColumn(static_cast<std::size_t>(columns), 0);
    for (int i = 0; i < rain::dropCount; ++i) {
        const TDrop& drop = rain::drops[static_cast<std::size_t>(i)];
        // Drops are dealt to the columns in rounds, not at random: with 56 columns, drops 0 and 56
        // share column 0.
        QCOMPARE(drop.col, i % columns);
        QVERIFY(drop.row >= 0 && drop.row < rows);
        QVERIFY(drop.speed >= 1 && drop.speed <= 3);
        QVERIFY(drop.bright >= 0 && drop.bright <= 99);
        ++perColumn[static_cast<std::size_t>(drop.col)];
    }
    QVERIFY(std::all_of(perColumn.begin(), perColumn.end(), [](int n) { return n == 2; }));
}

void MatrixRainTest::seeding_stopsAtMaxDrops() {
    MatrixRain rain;
    rain::rainChars = QStringLiteral("tol");
    // 3000 columns ask for 6000 drops.
    rain.StartRain(QSize(3000 * 8, 120), QSize(64, 48), 1.0);
    QCOMPARE(rain.matrixWidth(), 3000);
    QCOMPARE(rain::dropCount, MaxDrops);
    // The limit cuts the second round short, so the last drop sits partway through the columns and
    // the ones after it have a single drop.
    QCOMPARE(rain::drops[MaxDrops - 1].col, (MaxDrops - 1) % 3000);

    const TDrop last = rain::drops[MaxDrops - 1];
    rain.AddDrop();
    QCOMPARE(rain::dropCount, MaxDrops);
    QCOMPARE(rain::drops[MaxDrops - 1].row, last.row);

    rain.RainStep();  // every drop in use takes part without running past the array
    QCOMPARE(rain::frameCount, 1);
}

void MatrixRainTest::initMatrix_keepsGridAndFrameCount_startRainResetsFrames() {
    MatrixRain rain;
    startRain(rain, QSize(200, 120));
    QCOMPARE(rain::frameCount, 0);
    rain.RainStep();
    rain.RainStep();
    QCOMPARE(rain::frameCount, 2);

    // Only the canvas follows the new size: the grid still comes from the 200 x 120 outer size
    // given to StartRain, 200 / 8 = 25 columns, 120 / 12 = 10 rows and 2 * 25 = 50 drops.
    rain.InitMatrix(QSize(64, 48), 1.0);
    QCOMPARE(rain::frameCount, 2);
    QCOMPARE(rain.matrixWidth(), 25);
    QCOMPARE(rain.matrixHeight(), 10);
    QCOMPARE(rain::dropCount, 50);
    QCOMPARE(rain.outCanvas().size(), QSize(64, 48));
    QCOMPARE(rain.outCanvas().pixel(10, 10), qRgb(0, 0, 0));

    rain.StartRain(QSize(80, 120), QSize(80, 120), 1.0);
    QCOMPARE(rain::frameCount, 0);
    QCOMPARE(rain.matrixWidth(), 10);
}

void MatrixRainTest::sameSeed_sameDrops() {
    MatrixRain rain;
    startRain(rain, QSize(455, 400));
    const auto first = rain::drops;
    // init gave the same seed before StartRain, so seeding again has to draw the same numbers in
    // the same order. This holds only while StartRain draws no other random numbers ahead of the
    // drops.
    rain::seedRandom(12345);
    rain.SeedDrops();
    for (int i = 0; i < rain::dropCount; ++i) {
        const auto& a = first[static_cast<std::size_t>(i)];
        const auto& b = rain::drops[static_cast<std::size_t>(i)];
        QVERIFY(a.row == b.row && a.speed == b.speed && a.bright == b.bright);
    }
}

void MatrixRainTest::drawDrop_headAndTrailColours_data() {
    QTest::addColumn<int>("bright");
    QTest::addColumn<QColor>("head");
    QTest::addColumn<QColor>("trail");

    // The trail is a third of the head, rounded down: 148, 252, 98 give 49, 84, 32. The head
    // scales with bright / 99, so 50 gives 148 * 50 / 99 = 74.
    QTest::newRow("99") << 99 << QColor(148, 252, 98) << QColor(49, 84, 32);
    QTest::newRow("50") << 50 << QColor(74, 127, 49) << QColor(24, 42, 16);
    QTest::newRow("0 is black") << 0 << QColor(0, 0, 0) << QColor(0, 0, 0);
}

void MatrixRainTest::drawDrop_headAndTrailColours() {
    QFETCH(int, bright);
    QFETCH(QColor, head);
    QFETCH(QColor, trail);

    MatrixRain rain;
    startRain(rain, QSize(80, 120));
    for (int ch = 0; ch < rain::rainChars.size(); ++ch) {
        // A bright drop first, so a black one visibly overwrites it.
        TDrop earlier{2, 5, 1, 99};
        rain.DrawDrop(earlier, ch);
        TDrop drop{2, 5, 1, bright};
        rain.DrawDrop(drop, ch);

        const QImage& image = rain.outCanvas();
        QCOMPARE(QColor(brightestInCell(image, 2, 5)), head);
        QCOMPARE(QColor(brightestInCell(image, 2, 4)), trail);
        // The other cells of the grid stay untouched apart from the tail's.
        QVERIFY(cellIsBlack(image, 1, 5));
        QVERIFY(cellIsBlack(image, 2, 6));
    }
}

void MatrixRainTest::drawDrop_wipesOnlyTheTailCell_data() {
    QTest::addColumn<int>("height");  // client and outer height in pixels
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("tailRow");

    // 400 px: matrixHeight 33, the tail wraps over 34 rows.
    QTest::newRow("tail in the grid") << 400 << 41 << 1;
    // The tail lies 40 rows above the head, wrapped over matrixHeight + 1 rows. At 400 pixels that
    // is 34: row 0 gives 0 - 40 + 2 * 34 = 28. At 126 pixels it is 11: row 5 gives 5 - 40 + 4 * 11
    // = 9.
    QTest::newRow("head at row 40 wipes row 0") << 400 << 40 << 0;
    QTest::newRow("head at row 0 wraps once") << 400 << 0 << 28;
    QTest::newRow("head below the grid") << 400 << 34 << 28;
    // 126 px: matrixHeight 10, shorter than 40 rows, the tail wraps 4 times.
    QTest::newRow("short grid, head at 5") << 126 << 5 << 9;
    QTest::newRow("short grid, head at 0") << 126 << 0 << 4;
    QTest::newRow("short grid, head at 11") << 126 << 11 << 4;
}

void MatrixRainTest::drawDrop_wipesOnlyTheTailCell() {
    QFETCH(int, height);
    QFETCH(int, row);
    QFETCH(int, tailRow);

    MatrixRain rain;
    startRain(rain, QSize(80, height));
    // A bright drop whose trail lies on the tail cell and whose head lies just
    // below it.
    TDrop bright{3, tailRow + 1, 1, 99};
    rain.DrawDrop(bright, 2);
    QVERIFY(!cellIsBlack(rain.outCanvas(), 3, tailRow));
    QVERIFY(!cellIsBlack(rain.outCanvas(), 3, tailRow + 1));

    // Sends out what the bright drop left pending before the handler is set, so that only the
    // second drop's cells end up in repainted.
    rain.flushRepaint();
    QRegion repainted;
    rain.setRepaint([&](const QRect* rects, int count) {
        for (int i = 0; i < count; ++i) {
            repainted += rects[i];
        }
    });
    // Brightness 0 draws black and adds no light of its own; the lit cell below the tail then
    // shows whether more than the tail was wiped.
    TDrop drop{3, row, 1, 0};
    rain.DrawDrop(drop, 0);
    rain.flushRepaint();

    QVERIFY(cellIsBlack(rain.outCanvas(), 3, tailRow));
    QVERIFY(!cellIsBlack(rain.outCanvas(), 3, tailRow + 1));
    QVERIFY(repainted.contains(QRect(3 * kCell, tailRow * kRowHeight, kCell, kRowHeight)));
    QVERIFY(!repainted.intersects(QRect(2 * kCell, 0, kCell, height)));
}

void MatrixRainTest::rainStep_movesAndRestartsDrops_data() {
    QTest::addColumn<int>("row");  // relative to matrixHeight when negative
    QTest::addColumn<int>("speed");
    QTest::addColumn<int>("frame");
    QTest::addColumn<int>("expectedRow");

    // Rows given as matrixHeight + n are written -100 + n.
    QTest::newRow("moves on a due frame") << 5 << 2 << 4 << 6;
    // A drop is due when the frame is a multiple of its speed: frame 4 moves a drop of speed 2,
    // frame 3 does not.
    QTest::newRow("waits between due frames") << 5 << 2 << 3 << 5;
    QTest::newRow("speed 3, due") << 5 << 3 << 6 << 6;
    QTest::newRow("speed 3, not due") << 5 << 3 << 7 << 5;
    QTest::newRow("reaches matrixHeight + 1") << -100 << 1 << 0 << -99;
    QTest::newRow("restarts after matrixHeight + 1") << -99 << 1 << 0 << 0;
    QTest::newRow("stays on matrixHeight + 1 until due") << -99 << 2 << 1 << -99;
}

void MatrixRainTest::rainStep_movesAndRestartsDrops() {
    QFETCH(int, row);
    QFETCH(int, speed);
    QFETCH(int, frame);
    QFETCH(int, expectedRow);

    MatrixRain rain;
    startRain(rain, QSize(80, 120));
    // The canvas is 120 / 12 = 10 rows high, so -100 stands for row 10 and -99 for row 11; the
    // other values are rows as they are.
    const auto grid = [&](int r) { return r < 0 ? rain.matrixHeight() + (r + 100) : r; };
    // A count of 1 keeps the seeded drops out of the step, so slot 0 alone is drawn and moved.
    rain::dropCount = 1;
    rain::drops[0] = TDrop{4, grid(row), speed, 77};
    rain::frameCount = frame;

    rain.RainStep();

    QCOMPARE(rain::frameCount, frame + 1);
    const TDrop& drop = rain::drops[0];
    QCOMPARE(drop.col, 4);
    QCOMPARE(drop.row, grid(expectedRow));
    // Only the restart row expects 0; the drop then gets fresh random values in its old column,
    // and just their ranges can be checked.
    if (expectedRow == 0) {
        QVERIFY(drop.speed >= 1 && drop.speed <= 3);
        QVERIFY(drop.bright >= 0 && drop.bright <= 99);
    } else {
        QCOMPARE(drop.speed, speed);
        QCOMPARE(drop.bright, 77);
    }
    // Drawn before it moved: the head stays where it was this frame.
    QVERIFY(!cellIsBlack(rain.outCanvas(), 4, grid(row)) || grid(row) * kRowHeight >= 120);
}

void MatrixRainTest::rainStep_reportsOnlyTouchedCells() {
    MatrixRain rain;
    startRain(rain, QSize(455, 400));
    std::vector<QRect> repainted;
    rain.setRepaint([&](const QRect* rects, int count) {
        repainted.insert(repainted.end(), rects, rects + count);
    });
    // outCanvas() gives a reference to the canvas the step draws into, so the earlier state needs
    // a copy of its own.
    const QImage before = rain.outCanvas().copy();
    rain.RainStep();
    const QImage& after = rain.outCanvas();

    QRegion reported;
    for (const QRect& rect : repainted) {
        reported += rect;
    }
    QVERIFY(reported.boundingRect().width() > 0);
    for (int y = 0; y < after.height(); ++y) {
        for (int x = 0; x < after.width(); ++x) {
            if (before.pixel(x, y) != after.pixel(x, y)) {
                QVERIFY2(reported.contains(QPoint(x, y)),
                         qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
            }
        }
    }
    // Banded as QRegion::setRects needs: sorted by row, then by x, apart.
    for (std::size_t i = 1; i < repainted.size(); ++i) {
        const QRect& a = repainted[i - 1];
        // The strict comparison asks for a gap, so neighbouring touched cells have to be joined:
        // 8..15 and 16..23 fail as two rectangles, since 15 + 1 is not below 16.
        const QRect& b = repainted[i];
        QVERIFY(a.top() < b.top() || (a.top() == b.top() && a.right() + 1 < b.left()));
    }
    // No more than the three cells each drop draws.
    int cells = 0;
    for (const QRect& rect : repainted) {
        QVERIFY(after.rect().contains(rect));
        // The grid has 56 columns of 8 pixels, 448 in all, inside the 455 wide canvas, so no cell
        // is cut and the division is exact. The three cells are head, trail and tail.
        cells += rect.width() / kCell;
    }
    QVERIFY(cells <= 3 * rain::dropCount);
}

QTEST_MAIN(MatrixRainTest)
#include "matrixrain_test.moc"
