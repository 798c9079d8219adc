#include "ui/colourscheme.h"

#include <QApplication>
#include <QStyle>
#include <QStyleHints>

QString styleForColourScheme(const QString& pickedStyle, bool dark) {
    // Not the Windows 11 style in its place: it draws check marks and arrows
    // from the Segoe Fluent Icons font, which only Windows 11 has.
    if (dark && pickedStyle.compare(QLatin1String("windowsvista"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("fusion");
    return pickedStyle;
}

void followSystemColourScheme() {
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
    static bool following = false;
    if (following)
        return;
    following = true;
    static const QString picked = QApplication::style()->name();
    const auto apply = [] {
        const bool dark = QGuiApplication::styleHints()->colorScheme() == Qt::ColorScheme::Dark;
        const QString wanted = styleForColourScheme(picked, dark);
        if (QApplication::style()->name().compare(wanted, Qt::CaseInsensitive) != 0)
            QApplication::setStyle(wanted);
    };
    apply();
    QObject::connect(QGuiApplication::styleHints(), &QStyleHints::colorSchemeChanged, qApp, apply);
#endif
}
