// A click as the form library counts one: a left-button press and its
// release inside the same widget. Shared by the feedback window's choice
// panels and pictures.
#pragma once

#include <QMouseEvent>
#include <QRect>

class ClickTracker {
public:
    void press(QMouseEvent* event) {
        pressed_ = event->button() == Qt::LeftButton;
        event->accept();
    }

    // True when this release completes a click inside `area`.
    bool release(QMouseEvent* event, const QRect& area) {
        const bool click = pressed_ && event->button() == Qt::LeftButton &&
                           area.contains(event->position().toPoint());
        pressed_ = false;
        event->accept();
        return click;
    }

private:
    bool pressed_ = false;
};
