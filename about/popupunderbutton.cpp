#include "about/popupunderbutton.h"

#include <QMenu>
#include <QPointer>
#include <QWidget>

#include "platform/tickcount.h"

namespace {

constexpr std::uint32_t kReopenGuardMs = 100;

std::function<std::uint32_t()>& tickSource() {
    static std::function<std::uint32_t()> source;
    return source;
}

std::uint32_t ticksNow() {
    return tickSource() ? tickSource()() : platform::tickCountMs();
}

// Guarded pointers: a closed and freed window never matches a new one that
// happens to reuse its address.
std::uint32_t lastPopupTick = 0;
QPointer<QWidget> lastPopupButton;
QPointer<QMenu> lastPopupMenu;

}  // namespace

void setPopupTickSourceForTests(std::function<std::uint32_t()> ticks) {
    tickSource() = std::move(ticks);
}

void PopupUnderButton(QWidget* button, QMenu* menu) {
    // Unsigned subtraction keeps the difference right across the wrap.
    if (lastPopupButton == button && lastPopupMenu == menu &&
        ticksNow() - lastPopupTick < kReopenGuardMs) {
        lastPopupButton = nullptr;
        lastPopupMenu = nullptr;
        return;
    }
    menu->exec(button->mapToGlobal(QPoint(0, button->height())));
    lastPopupTick = ticksNow();
    lastPopupButton = button;
    lastPopupMenu = menu;
}
