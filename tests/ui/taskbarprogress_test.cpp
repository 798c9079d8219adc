// The taskbar button's progress state reaches the button only once the
// system has made it: a state asked for earlier is kept and given to the
// button then, later states go straight through.
#ifdef _WIN32
#include <windows.h>
#endif
#include <QTest>
#include <QWidget>
#include <deque>
#include <memory>
#include <vector>

#include "ui/taskbarprogress.h"

namespace {

using State = TaskbarProgress::State;

// What the buttons the seam made were given, in order; one entry per button.
struct ButtonLog {
    std::deque<std::vector<State>> buttons;  // keeps its entries in place
};

class RecordingButton final : public TaskbarProgress::Button {
public:
    explicit RecordingButton(std::vector<State>& shown) : shown_(shown) {}
    void showProgressState(State state) override { shown_.push_back(state); }

private:
    std::vector<State>& shown_;
};

}  // namespace

class TaskbarProgressTest : public QObject {
    Q_OBJECT

private:
    ButtonLog log_;

    // The system tells the window that its button exists, as it does after
    // the window is first shown: on Windows the taskbar's registered
    // message, elsewhere the first show itself.
    static void announceButton(QWidget& window) {
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
#ifdef _WIN32
        const UINT created = RegisterWindowMessageW(L"TaskbarButtonCreated");
        QVERIFY(created != 0);
        QVERIFY(PostMessageW(reinterpret_cast<HWND>(window.winId()), created, 0, 0));
#endif
    }

    std::vector<State> lastButton() const {
        return log_.buttons.empty() ? std::vector<State>{} : log_.buttons.back();
    }

private slots:
    void init() {
        log_.buttons.clear();
        setTaskbarButtonFactoryForTests([this](QWidget*) {
            log_.buttons.emplace_back();
            return std::make_unique<RecordingButton>(log_.buttons.back());
        });
    }

    void cleanup() {
        setTaskbarButtonFactoryForTests({});
    }

    void stateAskedBeforeTheButton_keptAndGivenWhenItComes_data() {
        QTest::addColumn<bool>("askBefore");
        QTest::newRow("job started before the button") << true;
        QTest::newRow("nothing asked before the button") << false;
    }

    void stateAskedBeforeTheButton_keptAndGivenWhenItComes() {
        QFETCH(bool, askBefore);
        QWidget window;
        window.resize(200, 100);
        TaskbarProgress progress(&window);
        if (askBefore) {
            progress.setProgressState(State::Indeterminate);
        }
        QCOMPARE(progress.progressState(), askBefore ? State::Indeterminate : State::None);
        // Nothing reaches a button that does not exist yet.
        QVERIFY(log_.buttons.empty());
#ifdef _WIN32
        // On Windows showing the window is not enough: the taskbar has not
        // said that it made the button.
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTest::qWait(100);
        QVERIFY(log_.buttons.empty());
#endif
        announceButton(window);
        QTRY_COMPARE(log_.buttons.size(), std::size_t(1));
        const State kept = askBefore ? State::Indeterminate : State::None;
        QCOMPARE(lastButton(), std::vector<State>({kept}));

        // Later states go straight through.
        progress.setProgressState(State::Indeterminate);
        progress.setProgressState(State::None);
        QCOMPARE(lastButton(), std::vector<State>({kept, State::Indeterminate, State::None}));
        QCOMPARE(log_.buttons.size(), std::size_t(1));
    }

#ifdef _WIN32
    // Explorer makes the button anew after it restarts and says so again: the
    // new button gets the current state. Another window's message is not ours.
    void buttonMadeAnew_getsTheCurrentState() {
        QWidget window;
        QWidget other;
        window.resize(200, 100);
        other.resize(200, 100);
        TaskbarProgress progress(&window);
        announceButton(window);
        QTRY_COMPARE(log_.buttons.size(), std::size_t(1));
        progress.setProgressState(State::Indeterminate);

        announceButton(other);
        QTest::qWait(100);
        QCOMPARE(log_.buttons.size(), std::size_t(1));

        announceButton(window);
        QTRY_COMPARE(log_.buttons.size(), std::size_t(2));
        QCOMPARE(lastButton(), std::vector<State>({State::Indeterminate}));
    }
#endif
};

QTEST_MAIN(TaskbarProgressTest)
#include "taskbarprogress_test.moc"
