/*
 * Starts the Windows default sound and returns without waiting for it.
 */
#include <windows.h>

#include "ui/beep_os.h"

void systemBeep() {
    MessageBeep(MB_OK);
}
