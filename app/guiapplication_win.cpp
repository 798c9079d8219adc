/*
 * Gives "windows" as the one default platform, whatever the environment holds.
 */
#include "app/guiapplication_os.h"

QStringList defaultQtPlatforms() {
    return {QStringLiteral("windows")};
}
