/*
 * Runs the update check from the UI side. Timer ticks start a worker once, then poll a flag in the
 * result object shared with it; the tick that finds the flag set updates the menu entry and may
 * open the notice. The menu command later writes through the store kept in that same result.
 */
#include "update/updatecheck.h"

#include <QAction>
#include <QTimer>
#include <QWidget>

#include "platform/updatestore.h"
#include "update/checkresult.h"
#include "update/newver.h"

UpdateCheck::UpdateCheck(CheckerOptions options, QObject* parent)
    : QObject(parent), options_(std::move(options)), result_(std::make_shared<CheckResult>()) {}

UpdateCheck::~UpdateCheck() = default;

bool UpdateCheck::finished() const {
    // Acquire pairs with a release store of the flag, making the result's plain fields readable
    // after true.
    return result_->finished.load(std::memory_order_acquire);
}

void UpdateCheck::TimerCheckerTick(QTimer& timer, QAction& updateNotifications,
                                   QWidget* mainWindow) {
    if (!started_) {
        // Set before the start, so a later tick cannot launch a second worker.
        started_ = true;
        TChecker::startChecker(result_, options_);
        return;
    }
    if (!finished()) {
        return;
    }
    // Without this, the next tick would open another notice.
    timer.stop();
    updateNotifications.setEnabled(true);
    if (result_->showUpdate == 0) {
        updateNotifications.setChecked(false);
    }
    if (result_->newVersionFound) {
        auto* notice = new TNewVer(mainWindow, result_->latestVersion, result_->downloadUrl);
        notice->setObjectName(QStringLiteral("NewVer"));
    }
}

void UpdateCheck::UpdateNotificationsClick(QAction& updateNotifications) {
    const bool turnOn = !updateNotifications.isChecked();
    // The mark changes even when storing is skipped or throws.
    updateNotifications.setChecked(turnOn);
    // The store belongs to the worker until it has finished.
    if (finished() && result_->store) {
        try {
            result_->store->writeInteger("ShowUpdate", turnOn ? 1 : 0);
        } catch (...) {
            // Network features never show their failures.
        }
    }
}

void UpdateCheck::connectUpdateNotifications(QAction& updateNotifications) {
    connect(&updateNotifications, &QAction::triggered, this,
            [this, &updateNotifications](bool checked) {
                // Qt has flipped the mark already; the command flips it itself.
                updateNotifications.setChecked(!checked);
                // Clicking a checked entry: Qt unchecks it, the line above rechecks it, and this
                // call unchecks it and stores 0.
                UpdateNotificationsClick(updateNotifications);
            });
}
