/*
 * Shows a window's busy state on its taskbar button, or through a launcher signal on the session
 * bus. A new state is stored at once, but the button is made only when the announcer reports that
 * the taskbar has one, and the stored state is then shown on it. On Windows a later announcement
 * replaces the button; elsewhere the first show of the window is the only trigger. The button
 * comes from the test factory when one is set, else from the system.
 */
#include "ui/taskbarprogress.h"

#include <QEvent>
#include <QObject>
#include <QWidget>

#ifdef _WIN32
#include <shobjidl.h>
#include <windows.h>
#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#else
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QVariantMap>
#endif

namespace {

TaskbarButtonFactory& buttonFactory() {
    static TaskbarButtonFactory make;
    return make;
}

std::unique_ptr<TaskbarProgress::Button> makeSystemButton(QWidget* window);

}  // namespace

void setTaskbarButtonFactoryForTests(TaskbarButtonFactory make) {
    buttonFactory() = std::move(make);
}

#ifdef _WIN32

namespace {

class SystemButton final : public TaskbarProgress::Button {
public:
    // Takes over the caller's reference to the list, which the destructor releases; the window
    // handle is only borrowed.
    SystemButton(ITaskbarList3* list, HWND window) : list_(list), window_(window) {}
    ~SystemButton() override { list_->Release(); }
    SystemButton(const SystemButton&) = delete;
    SystemButton& operator=(const SystemButton&) = delete;

    void showProgressState(TaskbarProgress::State state) override {
        list_->SetProgressState(window_, state == TaskbarProgress::State::Indeterminate
                                             ? TBPF_INDETERMINATE
                                             : TBPF_NOPROGRESS);
    }

private:
    ITaskbarList3* list_;
    HWND window_;
};

// Needs COM initialised on the calling thread. A failure gives null, which leaves the progress
// unshown while the state is still kept.
std::unique_ptr<TaskbarProgress::Button> makeSystemButton(QWidget* window) {
    ITaskbarList3* list = nullptr;
    if (FAILED(CoCreateInstance(CLSID_TaskbarList, nullptr, CLSCTX_INPROC_SERVER, IID_ITaskbarList3,
                                reinterpret_cast<void**>(&list)))) {
        return nullptr;
    }
    if (FAILED(list->HrInit())) {
        list->Release();
        return nullptr;
    }
    return std::make_unique<SystemButton>(list, reinterpret_cast<HWND>(window->window()->winId()));
}

}  // namespace

// The taskbar's message to the window. Qt shows a posted message to the
// filters twice (when the event loop takes it and when the window procedure
// gets it), so its arrivals in one turn of the event loop make one button.
class TaskbarProgress::Announcer final : public QObject, public QAbstractNativeEventFilter {
public:
    explicit Announcer(TaskbarProgress& owner)
        : owner_(owner), message_(RegisterWindowMessageW(L"TaskbarButtonCreated")) {
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~Announcer() override {
        if (QCoreApplication* application = QCoreApplication::instance()) {
            application->removeNativeEventFilter(this);
        }
    }
    Announcer(const Announcer&) = delete;
    Announcer& operator=(const Announcer&) = delete;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
        // A failed registration gives 0, which is also the value of WM_NULL, so the filter then
        // ignores every message.
        if (message_ == 0 || eventType != "windows_generic_MSG") {
            return false;
        }
        const auto* msg = static_cast<const MSG*>(message);
        // internalWinId() only reads the handle, where winId() could create a native window from
        // inside the filter. It is null before the window has one, so the null test keeps a
        // message without a window from matching.
        if (msg->message == message_ && msg->hwnd != nullptr &&
            msg->hwnd == reinterpret_cast<HWND>(owner_.window_->window()->internalWinId()) &&
            !announced_) {
            announced_ = true;
            // Queued, so that the second arrival still finds the flag set. With `this` as the
            // context, the call is dropped if the announcer is destroyed first.
            QMetaObject::invokeMethod(
                this,
                [this] {
                    announced_ = false;
                    owner_.buttonCreated();
                },
                Qt::QueuedConnection);
        }
        return false;
    }

private:
    TaskbarProgress& owner_;
    UINT message_;
    bool announced_ = false;
};

#else

namespace {

// Only a bus that is really there: asking Qt for the session bus without one
// may try to launch one.
bool sessionBusPresent() {
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) {
        return true;
    }
    // Without an address in the environment, the bus counts as present when its usual socket
    // exists in the runtime folder.
    const QString runtimeDir = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return !runtimeDir.isEmpty() && QFileInfo::exists(runtimeDir + QStringLiteral("/bus"));
}

// Names the desktop entry that the progress belongs to: a desktop file name of "pendrel",
// "pendrel.desktop" or none at all ends as pendrel.desktop after the scheme.
QString launcherEntryUri() {
    QString id = QGuiApplication::desktopFileName();
    if (id.isEmpty()) {
        id = QStringLiteral("pendrel");
    }
    if (!id.endsWith(QStringLiteral(".desktop"))) {
        id += QStringLiteral(".desktop");
    }
    return QStringLiteral("application://") + id;
}

class SystemButton final : public TaskbarProgress::Button {
public:
    void showProgressState(TaskbarProgress::State state) override {
        if (!sessionBusPresent()) {
            return;
        }
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected()) {
            return;
        }
        // The launcher entry knows no indeterminate state: a visible bar at 0.
        QDBusMessage signal = QDBusMessage::createSignal(
            QStringLiteral("/org/pendrel/LauncherEntry"),
            QStringLiteral("com.canonical.Unity.LauncherEntry"), QStringLiteral("Update"));
        QVariantMap properties;
        properties.insert(QStringLiteral("progress-visible"),
                          state == TaskbarProgress::State::Indeterminate);
        // Written as 0.0 so that it travels over D-Bus as a double, not as an integer.
        properties.insert(QStringLiteral("progress"), 0.0);
        signal << launcherEntryUri() << properties;
        bus.send(signal);
    }
};

std::unique_ptr<TaskbarProgress::Button> makeSystemButton(QWidget*) {
    return std::make_unique<SystemButton>();
}

}  // namespace

// The program's entry is there once its window is first shown.
class TaskbarProgress::Announcer final : public QObject {
public:
    explicit Announcer(TaskbarProgress& owner) : owner_(owner) {
        owner_.window_->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == owner_.window_ && event->type() == QEvent::Show) {
            // Removed at the first show, so that hiding and showing the window again does not
            // remake the button.
            owner_.window_->removeEventFilter(this);
            owner_.buttonCreated();
        }
        return false;
    }

private:
    TaskbarProgress& owner_;
};

#endif

// The announcer's constructor may use window_, so window_ must be declared, and with that
// initialised, before announcer_.
TaskbarProgress::TaskbarProgress(QWidget* window)
    : window_(window), announcer_(std::make_unique<Announcer>(*this)) {}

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
