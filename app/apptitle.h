// The application object's identity, set by main before the window is made.
#pragma once

// Sets the application title "Pendrel" as Qt's application name: the caption
// of the standard error box and the program's name to assistive tools. Not as
// Qt's display name, which the platform plugins would append to every window
// caption (" - Pendrel"); each window's caption stays exactly its own. Also
// names the desktop entry the window belongs to.
void SetApplicationTitle();
