#pragma once

#include <functional>

// The system's default beep (Windows MessageBeep(MB_OK), elsewhere the
// display's bell).
void DefaultBeep();

// Test seam: while set, beeps go to the handler instead of the speaker.
void setBeepHandlerForTests(std::function<void()> handler);
