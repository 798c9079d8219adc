/*
 * Sets two static Qt properties, so no application object is passed in.
 */
#include "app/apptitle.h"

#include <QGuiApplication>

void SetApplicationTitle() {
    QCoreApplication::setApplicationName(QStringLiteral("Pendrel"));
    QGuiApplication::setDesktopFileName(QStringLiteral("pendrel"));
}
