// The progress state of a window's taskbar button.
//
// Windows: ITaskbarList3, which takes calls for a window only once the
// taskbar has made the window's button and told the window so with the
// registered "TaskbarButtonCreated" message; the taskbar sends it again when
// it makes the button anew (Explorer restarted). Linux: the launcher-entry
// signal (com.canonical.Unity.LauncherEntry) on the session bus, which docks
// and task managers show on the program's entry once its window is shown;
// without a session bus nothing is sent.
//
// A state asked for before the button exists is kept and given to the
// button when it comes.
#pragma once

#include <functional>
#include <memory>

class QWidget;

class TaskbarProgress {
public:
    enum class State { None, Indeterminate };

    // Where the state goes: the system's button, or a recorder in tests.
    class Button {
    public:
        virtual ~Button() = default;
        virtual void showProgressState(State state) = 0;
    };

    // `window`: the top-level window, before it is first shown.
    explicit TaskbarProgress(QWidget* window);
    ~TaskbarProgress();
    TaskbarProgress(const TaskbarProgress&) = delete;
    TaskbarProgress& operator=(const TaskbarProgress&) = delete;

    void setProgressState(State state);
    State progressState() const { return state_; }

    // The window's button exists now (again): a fresh Button gets the state
    // asked for so far. Called when the system announces the button.
    void buttonCreated();

    // Tells buttonCreated when the system has the button (each system's own,
    // in taskbarprogress_os.h).
    class Announcer;

private:
    QWidget* window_;
    State state_ = State::None;
    std::unique_ptr<Button> button_;
    std::unique_ptr<Announcer> announcer_;
};

// Test seam. While set, the window's button is made by `make` instead of the
// system's (still when the system announces it); it may return nullptr, as
// the system's may fail.
using TaskbarButtonFactory =
    std::function<std::unique_ptr<TaskbarProgress::Button>(QWidget* window)>;
void setTaskbarButtonFactoryForTests(TaskbarButtonFactory make);
