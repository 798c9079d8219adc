/*
 * Takes the application's icon from svgIcon, so each system's own rendering applies.
 */
#include "ui/icons.h"

QIcon applicationIcon() {
    return svgIcon(QStringLiteral("pendrel"));
}
