#include <windows.h>

#include <QWidget>
#include <cstring>
#include <stdexcept>
#include <string>

#include "platform/win32.h"
#include "ui/clipboard.h"

namespace {

// Another program may hold the clipboard for a moment (a clipboard viewer
// reading what was just put there): a few short tries before giving up.
constexpr int kOpenAttempts = 5;
constexpr DWORD kOpenRetryMs = 30;

[[noreturn]] void fail(const char* what, DWORD code) {
    std::string message = what;
    if (code != ERROR_SUCCESS) {
        message += ": " + platform::win::errorText(code);
    }
    throw std::runtime_error(message);
}

struct ClipboardCloser {
    ClipboardCloser() = default;
    ClipboardCloser(const ClipboardCloser&) = delete;
    ClipboardCloser& operator=(const ClipboardCloser&) = delete;
    ~ClipboardCloser() { CloseClipboard(); }
};

}  // namespace

void setClipboardText(QWidget* owner, const QString& text) {
    // With no owner, emptying the clipboard leaves it without one and
    // SetClipboardData then fails.
    const HWND window = owner ? reinterpret_cast<HWND>(owner->window()->winId()) : nullptr;
    DWORD error = ERROR_SUCCESS;
    bool opened = false;
    for (int attempt = 0; attempt < kOpenAttempts && !opened; ++attempt) {
        if (attempt > 0) {
            Sleep(kOpenRetryMs);
        }
        opened = OpenClipboard(window) != FALSE;
        if (!opened) {
            error = GetLastError();
        }
    }
    if (!opened) {
        fail("Cannot open clipboard", error);
    }
    const ClipboardCloser closer;

    // The text and its terminating zero, made before the old content goes.
    const std::size_t units = static_cast<std::size_t>(text.size());
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, (units + 1) * sizeof(wchar_t));
    if (!memory) {
        fail("Cannot set clipboard data", GetLastError());
    }
    auto* target = static_cast<wchar_t*>(GlobalLock(memory));
    if (!target) {
        const DWORD lockError = GetLastError();
        GlobalFree(memory);
        fail("Cannot set clipboard data", lockError);
    }
    std::memcpy(target, text.utf16(), units * sizeof(wchar_t));
    target[units] = L'\0';
    GlobalUnlock(memory);

    if (!EmptyClipboard()) {
        const DWORD emptyError = GetLastError();
        GlobalFree(memory);
        fail("Cannot set clipboard data", emptyError);
    }
    // From here the clipboard owns the memory.
    if (!SetClipboardData(CF_UNICODETEXT, memory)) {
        const DWORD setError = GetLastError();
        GlobalFree(memory);
        fail("Cannot set clipboard data", setError);
    }
}
