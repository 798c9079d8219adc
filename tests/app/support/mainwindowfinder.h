// For hooks linked or loaded into the real program, which holds its main
// window where they can't reach it: the window found by its object name.
#pragma once

#include <QApplication>
#include <QWidget>

inline QWidget* findMainWindow() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == QLatin1String("AppForm")) {
            return widget;
        }
    }
    return nullptr;
}
