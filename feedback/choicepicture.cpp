#include "choicepicture.h"

#include <QMouseEvent>
#include <QPainter>

#include "icons.h"

ChoicePicture::ChoicePicture(const QString& svgName, QWidget* parent)
    : QWidget(parent), svgName_(svgName) {}

void ChoicePicture::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawPixmap(rect(), svgPixmap(svgName_, size(), devicePixelRatioF()));
}

void ChoicePicture::mousePressEvent(QMouseEvent* event) {
    pressed_ = event->button() == Qt::LeftButton;
    event->accept();
}

void ChoicePicture::mouseReleaseEvent(QMouseEvent* event) {
    const bool click = pressed_ && event->button() == Qt::LeftButton &&
                       rect().contains(event->position().toPoint());
    pressed_ = false;
    event->accept();
    if (click) {
        emit clicked();
    }
}
