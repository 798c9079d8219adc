/*
 * Draws one named SVG over the whole widget and emits clicked() when ClickTracker sees a full
 * click.
 */
#include "feedback/choicepicture.h"

#include <QMouseEvent>
#include <QPainter>

#include "ui/icons.h"

ChoicePicture::ChoicePicture(const QString& svgName, QWidget* parent)
    : QWidget(parent), svgName_(svgName) {}

void ChoicePicture::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Size is in logical pixels, so the pixel ratio goes along for high-density screens.
    painter.drawPixmap(rect(), svgPixmap(svgName_, size(), devicePixelRatioF()));
}

void ChoicePicture::mousePressEvent(QMouseEvent* event) {
    click_.press(event);
}

void ChoicePicture::mouseReleaseEvent(QMouseEvent* event) {
    if (click_.release(event, rect())) {
        emit clicked();
    }
}
