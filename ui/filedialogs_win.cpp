/*
 * On Windows this pattern also matches names that have no extension.
 */
#include "ui/filedialogs.h"

QString anyFilePattern() {
    return QStringLiteral("*.*");
}
