// Dragging a window that has no title bar with the mouse, as the About window
// and the update notice are dragged: a press with any button but the right
// one starts a drag, each move shifts the window by the pointer's travel, a
// release ends it.
#pragma once

class QMouseEvent;
class QWidget;

struct WindowDrag {
    bool dragging = false;
    // The pointer's screen position at the last step.
    int dx = 0;
    int dy = 0;

    // True when this press started a drag.
    bool press(const QMouseEvent& event);
    // Moves `window` by the pointer's travel since the last step; true while
    // a drag is under way.
    bool move(QWidget& window, const QMouseEvent& event);
    // Ends the drag; true when one was under way.
    bool release();
};
