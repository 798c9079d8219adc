// Making the application object where no display may be reachable.
#pragma once

#include <QApplication>
#include <memory>

// The application object. Where no Qt platform plugin can open a display (no
// DISPLAY or WAYLAND_DISPLAY, a display that is gone, a plugin that does not
// start), Qt would abort the process with advice to reinstall; this writes
// "pendrel: cannot open the display (Qt platform ...)" to standard error in
// place of that advice, below Qt's own lines about each plugin, and ends the
// process with status 1.
std::unique_ptr<QApplication> startGuiApplication(int& argc, char** argv);
