#include "ui/taskbarprogress.h"

#include "ui/taskbarprogress_os.h"

namespace {

TaskbarButtonFactory& buttonFactory() {
    static TaskbarButtonFactory make;
    return make;
}

}  // namespace

void setTaskbarButtonFactoryForTests(TaskbarButtonFactory make) {
    buttonFactory() = std::move(make);
}

TaskbarProgress::TaskbarProgress(QWidget* window)
    : window_(window), announcer_(makeAnnouncer(*this, window)) {}

// Defined here because unique_ptr can delete an Announcer only where that class is complete.
TaskbarProgress::~TaskbarProgress() = default;

void TaskbarProgress::setProgressState(State state) {
    state_ = state;
    if (button_) {
        button_->showProgressState(state);
    }
}

void TaskbarProgress::buttonCreated() {
    // The old button goes before the new one is made, so the two never exist together.
    button_.reset();
    button_ = buttonFactory() ? buttonFactory()(window_) : makeSystemButton(window_);
    if (button_) {
        button_->showProgressState(state_);
    }
}
