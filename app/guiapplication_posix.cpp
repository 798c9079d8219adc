#include <QByteArray>

#include "app/guiapplication_os.h"

QStringList defaultQtPlatforms() {
    // Wayland first in a Wayland session; X, Qt's default here, after it.
    QStringList names;
    if (qEnvironmentVariableIsSet("WAYLAND_DISPLAY") ||
        qgetenv("XDG_SESSION_TYPE") == QByteArrayLiteral("wayland")) {
        names << QStringLiteral("wayland");
    }
    names << QStringLiteral("xcb");
    return names;
}
