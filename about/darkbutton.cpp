#include "about/darkbutton.h"

#include <QPainter>
#include <QPen>

namespace {

// Room between the caption and the picture at its right.
constexpr int kPictureGap = 4;

}  // namespace

DarkButton::DarkButton(QWidget* parent) : QPushButton(parent) {
    // Repaints on entering and leaving, for the hover face.
    setAttribute(Qt::WA_Hover);
    QPalette palette = this->palette();
    palette.setColor(QPalette::ButtonText, Qt::white);
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(128, 128, 128));
    palette.setColor(QPalette::Button, faceColour());
    setPalette(palette);
}

void DarkButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect frame = rect();
    QColor face = faceColour();
    if (isDown() || isChecked()) {
        face = QColor(12, 12, 12);
    } else if (isEnabled() && underMouse()) {
        face = QColor(60, 60, 60);
    }
    painter.fillRect(frame, face);
    // A light edge, white while the button has the focus or is the default.
    const bool marked = hasFocus() || isDefault();
    painter.setPen(QPen(marked ? QColor(Qt::white) : QColor(128, 128, 128), 1));
    painter.drawRect(frame.adjusted(0, 0, -1, -1));
    if (hasFocus()) {
        // The keyboard focus frame, dotted inside the edge as Windows draws it.
        painter.setPen(QPen(QColor(192, 192, 192), 1, Qt::DotLine));
        painter.drawRect(frame.adjusted(3, 3, -4, -4));
    }

    // Caption and picture centred together, the picture at the caption's
    // right; one pixel down and right while held, as a pressed face looks.
    const QFontMetrics metrics(font());
    const int textWidth = metrics.horizontalAdvance(text());
    const QSize picture = icon().isNull() ? QSize() : iconSize();
    const int pictureWidth = picture.isEmpty() ? 0 : picture.width() + kPictureGap;
    const int shift = isDown() ? 1 : 0;
    const int left = (frame.width() - textWidth - pictureWidth) / 2 + shift;
    painter.setFont(font());
    painter.setPen(palette().color(QPalette::ButtonText));
    painter.drawText(QRect(left, shift, textWidth, frame.height()),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic, text());
    if (!picture.isEmpty()) {
        const QRect place(
            QPoint(left + textWidth + kPictureGap, (frame.height() - picture.height()) / 2 + shift),
            picture);
        icon().paint(&painter, place, Qt::AlignCenter,
                     isEnabled() ? QIcon::Normal : QIcon::Disabled);
    }
}
