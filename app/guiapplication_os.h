// The system's half of guiapplication.h, one source per system.
#pragma once

#include <QStringList>

// The platforms Qt tries, in its order, when neither -platform nor
// QT_QPA_PLATFORM names one.
QStringList defaultQtPlatforms();
