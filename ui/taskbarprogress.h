// The progress state of a window's taskbar button. Windows: ITaskbarList3.
// Linux: the launcher-entry signal (com.canonical.Unity.LauncherEntry) on the
// session bus, which docks and task managers show on the program's entry;
// without a session bus nothing is sent.
#pragma once

class QWidget;

class TaskbarProgress {
public:
    enum class State { None, Indeterminate };

    explicit TaskbarProgress(QWidget* window);
    ~TaskbarProgress();
    TaskbarProgress(const TaskbarProgress&) = delete;
    TaskbarProgress& operator=(const TaskbarProgress&) = delete;

    void setProgressState(State state);
    State progressState() const { return state_; }

private:
    QWidget* window_;
    State state_ = State::None;
#ifdef _WIN32
    void* taskbarList_ = nullptr;  // ITaskbarList3*
#endif
};
