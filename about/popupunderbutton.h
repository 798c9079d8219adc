// Shows a button's drop-down menu just below it, so that a click on the
// button that closed the open menu does not open it again at once.
#pragma once

#include <cstdint>
#include <functional>

class QMenu;
class QWidget;

// Shows `menu` modally with its left edge at the button's bottom-left corner,
// unless the same menu of the same button closed less than 100 ms ago; that
// suppressed click clears the guard, so the next one opens the menu.
void PopupUnderButton(QWidget* button, QMenu* menu);

// Test seam: the millisecond tick source (wrapping at 2^32) that the guard
// reads; an empty function restores platform::tickCountMs.
void setPopupTickSourceForTests(std::function<std::uint32_t()> ticks);
