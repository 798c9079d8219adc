#include "app/fieldshade.h"

#include <QApplication>
#include <QColor>
#include <QPalette>
#include <QVariant>
#include <QWidget>

namespace {

// Where a field keeps its shade, so that a change of scheme can redo it.
constexpr char kShadeProperty[] = "pendrelFieldShade";

QColor shadeBackground(FieldShade shade) {
    switch (shade) {
        case FieldShade::Match:
            return QColor(0, 255, 0);
        case FieldShade::Mismatch:
            return QColor(255, 0, 0);
        case FieldShade::Face:
            break;
    }
    return QApplication::palette().color(QPalette::Window);
}

// What shadeField last gave the field (Face for one it never saw).
FieldShade fieldShade(const QWidget* field) {
    const QVariant shade = field->property(kShadeProperty);
    return shade.isValid() ? static_cast<FieldShade>(shade.toInt()) : FieldShade::Face;
}

}  // namespace

void shadeField(QWidget* field, FieldShade shade) {
    // Only the roles set here are the field's own; the rest (the face's
    // text colour among them) keep following the application's palette.
    QPalette palette;
    palette.setColor(QPalette::Base, shadeBackground(shade));
    if (shade != FieldShade::Face)
        palette.setColor(QPalette::Text, Qt::black);
    field->setPalette(palette);
    field->setProperty(kShadeProperty, static_cast<int>(shade));
}

void reshadeFields(QWidget* window) {
    const QList<QWidget*> widgets = window->findChildren<QWidget*>();
    for (QWidget* widget : widgets)
        if (widget->property(kShadeProperty).isValid())
            shadeField(widget, fieldShade(widget));
}
