#include "ui/taskbarprogress.h"

#include <QWidget>

#ifdef _WIN32
#include <shobjidl.h>
#include <windows.h>
#else
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QVariantMap>
#endif

#ifdef _WIN32

TaskbarProgress::TaskbarProgress(QWidget* window) : window_(window) {
    ITaskbarList3* list = nullptr;
    if (SUCCEEDED(CoCreateInstance(CLSID_TaskbarList, nullptr, CLSCTX_INPROC_SERVER,
                                   IID_ITaskbarList3, reinterpret_cast<void**>(&list)))) {
        if (SUCCEEDED(list->HrInit())) {
            taskbarList_ = list;
        } else {
            list->Release();
        }
    }
}

TaskbarProgress::~TaskbarProgress() {
    if (taskbarList_) {
        static_cast<ITaskbarList3*>(taskbarList_)->Release();
    }
}

void TaskbarProgress::setProgressState(State state) {
    state_ = state;
    if (!taskbarList_) {
        return;
    }
    const auto hwnd = reinterpret_cast<HWND>(window_->window()->winId());
    static_cast<ITaskbarList3*>(taskbarList_)
        ->SetProgressState(hwnd,
                           state == State::Indeterminate ? TBPF_INDETERMINATE : TBPF_NOPROGRESS);
}

#else

namespace {

// Only a bus that is really there: asking Qt for the session bus without one
// may try to launch one.
bool sessionBusPresent() {
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) {
        return true;
    }
    const QString runtimeDir = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return !runtimeDir.isEmpty() && QFileInfo::exists(runtimeDir + QStringLiteral("/bus"));
}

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

}  // namespace

TaskbarProgress::TaskbarProgress(QWidget* window) : window_(window) {}

TaskbarProgress::~TaskbarProgress() = default;

void TaskbarProgress::setProgressState(State state) {
    state_ = state;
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
    properties.insert(QStringLiteral("progress-visible"), state == State::Indeterminate);
    properties.insert(QStringLiteral("progress"), 0.0);
    signal << launcherEntryUri() << properties;
    bus.send(signal);
}

#endif
