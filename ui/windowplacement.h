// Where a window first appears.
#pragma once

class QScreen;
class QWidget;

// Puts `window` in the middle of `screen`'s available area (the primary
// screen's when null). Nothing where there is no screen at all.
void centreOnScreen(QWidget& window, const QScreen* screen);
