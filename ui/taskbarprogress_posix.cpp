#include <QDBusConnection>
#include <QDBusMessage>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QObject>
#include <QVariantMap>
#include <QWidget>

#include "ui/taskbarprogress_os.h"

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
        properties.insert(QStringLiteral("progress"), 0.0);
        signal << launcherEntryUri() << properties;
        bus.send(signal);
    }
};

// The program's entry is there once its window is first shown.
class ShowAnnouncer final : public QObject, public TaskbarProgress::Announcer {
public:
    ShowAnnouncer(TaskbarProgress& owner, QWidget* window) : owner_(owner), window_(window) {
        window_->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == window_ && event->type() == QEvent::Show) {
            window_->removeEventFilter(this);
            owner_.buttonCreated();
        }
        return false;
    }

private:
    TaskbarProgress& owner_;
    QWidget* window_;
};

}  // namespace

std::unique_ptr<TaskbarProgress::Button> makeSystemButton(QWidget*) {
    return std::make_unique<SystemButton>();
}

std::unique_ptr<TaskbarProgress::Announcer> makeAnnouncer(TaskbarProgress& owner, QWidget* window) {
    return std::make_unique<ShowAnnouncer>(owner, window);
}
