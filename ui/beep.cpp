/*
 * Sends a beep to the set handler, else to the system; setting an empty handler restores the
 * system's.
 */
#include "ui/beep.h"

#include "ui/beep_os.h"

namespace {
std::function<void()>& handler() {
    static std::function<void()> h;
    return h;
}
}  // namespace

void setBeepHandlerForTests(std::function<void()> h) {
    handler() = std::move(h);
}

void DefaultBeep() {
    if (handler()) {
        handler()();
        return;
    }
    systemBeep();
}
