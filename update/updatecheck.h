// The update check of one run as the main window holds it: the result and
// the stored state, the window's 1000 ms timer and the Help menu entry
// "Update Notifications".
#pragma once

#include <QObject>
#include <memory>

#include "update/checker.h"

class QAction;
class QTimer;
class QWidget;
struct CheckResult;

class UpdateCheck : public QObject {
public:
    explicit UpdateCheck(CheckerOptions options = {}, QObject* parent = nullptr);
    // A worker still running keeps its share of the result and ends alone.
    ~UpdateCheck() override;

    // One tick of TimerChecker. The first tick starts the TChecker worker.
    // Later ticks wait for it to finish; then the tick stops `timer`, enables
    // `updateNotifications`, removes its check mark when notifications are
    // off, and opens the update notice (a top-level window named "NewVer",
    // deleted with `mainWindow`) when a new version is to be announced.
    void TimerCheckerTick(QTimer& timer, QAction& updateNotifications, QWidget* mainWindow);

    // The menu command: if the entry is checked, unchecks it and stores
    // "ShowUpdate" = 0, else checks it and stores 1, through the store the
    // worker opened. The entry is enabled only once the worker has finished;
    // before that nothing is stored.
    //
    // Qt flips a checkable QAction by itself before it emits triggered(); to
    // keep one flip per click, wire the entry with connectUpdateNotifications()
    // or undo Qt's flip before calling this from a triggered() handler.
    void UpdateNotificationsClick(QAction& updateNotifications);

    // Connects updateNotifications.triggered to UpdateNotificationsClick so
    // that one click flips the check mark once.
    void connectUpdateNotifications(QAction& updateNotifications);

    // Whether the first tick has started the worker.
    bool started() const { return started_; }
    // Whether the worker has finished; the result may be read only then.
    bool finished() const;
    const CheckResult& result() const { return *result_; }

private:
    CheckerOptions options_;
    std::shared_ptr<CheckResult> result_;
    bool started_ = false;
};
