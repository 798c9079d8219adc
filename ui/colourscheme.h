// The program's look follows the system's light or dark colours.
#pragma once

#include <QString>

// From the application's start on: where the system is set to dark colours,
// the widgets draw dark, and they follow a change of the setting while the
// program runs. Call once, after the QApplication is made.
//
// Qt's Windows theme reports the scheme and gives a dark palette in dark
// mode. The Windows 11 style draws with it; the Vista style, which Qt picks
// before Windows 11, keeps drawing light controls, so in dark mode it gives
// way to Fusion, which draws everything from the palette, and comes back
// when the system turns light again. Where Qt reports no scheme (before 6.5)
// the platform theme's palette is all there is, and it is left as it is.
void followSystemColourScheme();

// The style to use for a scheme, given the one Qt picked at the start.
QString styleForColourScheme(const QString& pickedStyle, bool dark);
