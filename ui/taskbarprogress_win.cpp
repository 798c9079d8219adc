#include <shobjidl.h>
#include <windows.h>

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QObject>
#include <QWidget>

#include "ui/taskbarprogress_os.h"

namespace {

class SystemButton final : public TaskbarProgress::Button {
public:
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

}  // namespace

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

namespace {

// The taskbar's message to the window. Qt shows a posted message to the
// filters twice (when the event loop takes it and when the window procedure
// gets it), so its arrivals in one turn of the event loop make one button.
class NativeAnnouncer final : public QObject,
                              public QAbstractNativeEventFilter,
                              public TaskbarProgress::Announcer {
public:
    NativeAnnouncer(TaskbarProgress& owner, QWidget* window)
        : owner_(owner),
          window_(window),
          message_(RegisterWindowMessageW(L"TaskbarButtonCreated")) {
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~NativeAnnouncer() override {
        if (QCoreApplication* application = QCoreApplication::instance()) {
            application->removeNativeEventFilter(this);
        }
    }
    NativeAnnouncer(const NativeAnnouncer&) = delete;
    NativeAnnouncer& operator=(const NativeAnnouncer&) = delete;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
        if (message_ == 0 || eventType != "windows_generic_MSG") {
            return false;
        }
        const auto* msg = static_cast<const MSG*>(message);
        if (msg->message == message_ && msg->hwnd != nullptr &&
            msg->hwnd == reinterpret_cast<HWND>(window_->window()->internalWinId()) &&
            !announced_) {
            announced_ = true;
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
    QWidget* window_;
    UINT message_;
    bool announced_ = false;
};

}  // namespace

std::unique_ptr<TaskbarProgress::Announcer> makeAnnouncer(TaskbarProgress& owner, QWidget* window) {
    return std::make_unique<NativeAnnouncer>(owner, window);
}
