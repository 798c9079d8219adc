#include "platform/processend.h"

#include <ole2.h>
#include <windows.h>

#include <cstdio>

namespace platform {

void EndProcessNow(int exitCode) {
    std::fflush(nullptr);
    // Renders every format of the data object the program put on the
    // clipboard, so that a copied report outlives the process; does nothing
    // when another program owns the clipboard.
    OleFlushClipboard();
    // Not ExitProcess: it would run every library's detach code after the
    // system has stopped the other threads wherever they were, perhaps
    // holding a lock that code needs.
    TerminateProcess(GetCurrentProcess(), static_cast<UINT>(exitCode));
    // Not reached for the current process; keeps [[noreturn]] true.
    for (;;) {
        Sleep(INFINITE);
    }
}

}  // namespace platform
