/*
 * Sends a beep to the handler when one is set, else to the platform; setting an empty handler
 * brings the real beep back.
 */
#include "ui/beep.h"

#include <QApplication>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace {
std::function<void()>& handler() {
    static std::function<void()> h;
    return h;
}
}  // namespace

void setBeepHandlerForTests(std::function<void()> h) { handler() = std::move(h); }

void DefaultBeep() {
    if (handler()) {
        handler()();
        return;
    }
#ifdef Q_OS_WIN
    MessageBeep(MB_OK);
#else
    QApplication::beep();
#endif
}
