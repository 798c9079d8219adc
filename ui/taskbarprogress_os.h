// The system's half of taskbarprogress.h, one source per system; the
// common source keeps the state and the test seam.
#pragma once

#include <memory>

#include "ui/taskbarprogress.h"

class QWidget;

// Tells the owner (buttonCreated) when the system has made the window's
// button, for as long as it lives.
class TaskbarProgress::Announcer {
public:
    virtual ~Announcer() = default;
};

std::unique_ptr<TaskbarProgress::Announcer> makeAnnouncer(TaskbarProgress& owner, QWidget* window);

// The system's button for `window`, or null where the system has none.
std::unique_ptr<TaskbarProgress::Button> makeSystemButton(QWidget* window);
