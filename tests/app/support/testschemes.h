// A light and a dark colour scheme as a platform theme gives them, for the
// tests that look at the window in both.
#pragma once

#include <QColor>
#include <QPalette>

namespace testschemes {

inline QPalette light() {
    QPalette palette(QColor(240, 240, 240));
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Text, Qt::black);
    palette.setColor(QPalette::WindowText, Qt::black);
    return palette;
}

inline QPalette dark() {
    QPalette palette(QColor(45, 45, 45));
    palette.setColor(QPalette::Window, QColor(32, 32, 32));
    palette.setColor(QPalette::Base, QColor(25, 25, 25));
    palette.setColor(QPalette::Text, QColor(240, 240, 240));
    palette.setColor(QPalette::WindowText, QColor(240, 240, 240));
    palette.setColor(QPalette::ButtonText, QColor(240, 240, 240));
    return palette;
}

}  // namespace testschemes
