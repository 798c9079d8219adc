// Whether a Windows test runs under Wine, for the few places where Wine's
// behaviour differs from Windows' and a test says so.
#pragma once

#ifdef _WIN32
#include <windows.h>
#endif

inline bool runningUnderWine() {
#ifdef _WIN32
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
#else
    return false;
#endif
}

// Wine's Winsock drops the close of a connection that was reset while the
// program had no FD_CLOSE selected (Windows posts it once FD_CLOSE is
// selected again; see winsockreset_test.cpp). Qt's event dispatcher
// deselects a socket's events while it handles one of them, so under Wine a
// reset that lands then is never seen, and the request ends only at its
// time-out.
inline constexpr const char* kWineLosesResetClose =
    "Wine loses the close of a connection reset while FD_CLOSE was not selected; Qt then "
    "waits for the time-out (Windows reports the reset at once)";
