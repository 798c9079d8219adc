/*
 * Sets a field's verdict in its shade, its mark and its accessible description, and draws the mark
 * itself. The room kept for the mark and the drawing take their sizes from the same two helpers,
 * so they agree as long as both use the same font.
 */
#include "app/verdict.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QRect>
#include <QString>
#include <QWidget>
#include <algorithm>
#include <cmath>

#include "app/casefields.h"

namespace {

// The mark's side: a little over a digit's height.
int markSide(const QFontMetrics& metrics) {
    // An ascent of 12 gives 10.2, rounded to 10; the floor of 5 keeps the mark visible in tiny
    // fonts.
    return std::max(5, static_cast<int>(std::lround(metrics.ascent() * 0.85)));
}

// Room on either side of the mark: apart from the text, and off the frame.
int markGap(const QFontMetrics& metrics) {
    return std::max(2, markSide(metrics) / 3);
}

QString accessibleVerdict(FieldShade verdict) {
    switch (verdict) {
        case FieldShade::Match:
            return QStringLiteral("Matches the expected checksum");
        case FieldShade::Mismatch:
            return QStringLiteral("Does not match the expected checksum");
        case FieldShade::Face:
            break;
    }
    // Face gets a null string, which clears an earlier description.
    return {};
}

}  // namespace

void showVerdict(CaseField& field, FieldShade verdict) {
    shadeField(field.widget(), verdict);
    field.setVerdictMark(verdict);
    field.widget()->setAccessibleDescription(accessibleVerdict(verdict));
}

int verdictMarkRoom(const QFontMetrics& metrics) {
    // A side of 10 has gaps of 3, so the room is 16.
    return markSide(metrics) + 2 * markGap(metrics);
}

void paintVerdictMark(QPainter& painter, const QRect& area, FieldShade verdict,
                      const QColor& colour) {
    if (verdict == FieldShade::Face) {
        return;
    }
    const QFontMetrics metrics = painter.fontMetrics();
    // A narrower area shrinks the mark and keeps the gaps: 14 wide with gaps of 3 leaves 8.
    const qreal side = std::min<qreal>(markSide(metrics), area.width() - 2 * markGap(metrics));
    const QRectF box(QRectF(area).center() - QPointF(side / 2, side / 2), QSizeF(side, side));
    // Takes fractions of the box, so both shapes scale with it.
    const auto at = [&box](qreal x, qreal y) {
        return QPointF(box.left() + x * box.width(), box.top() + y * box.height());
    };
    QPainterPath path;
    if (verdict == FieldShade::Match) {
        path.moveTo(at(0.05, 0.55));
        path.lineTo(at(0.38, 0.88));
        path.lineTo(at(0.95, 0.12));
    } else {
        path.moveTo(at(0.1, 0.1));
        path.lineTo(at(0.9, 0.9));
        // A new start, so that the cross is two separate strokes.
        path.moveTo(at(0.9, 0.1));
        path.lineTo(at(0.1, 0.9));
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(
        QPen(colour, std::max<qreal>(1.3, side / 5), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // With a brush set, drawPath would also fill the open check as if it were closed.
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
    painter.restore();
}
