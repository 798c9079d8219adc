#include "update/updatecheck.h"

#include <QAction>
#include <QTimer>
#include <QWidget>

#include "platform/updatestore.h"
#include "update/checker.h"
#include "update/newver.h"
#include "update/updateresults.h"

void TimerCheckerTick(QTimer& timer, QAction& updateNotifications, QWidget* mainWindow) {
    if (!CheckerStarted.exchange(true)) {
        TChecker::startChecker();
        return;
    }
    if (!CheckFinished.load(std::memory_order_acquire)) {
        return;
    }
    timer.stop();
    updateNotifications.setEnabled(true);
    if (ShowUpdate.load(std::memory_order_relaxed) == 0) {
        updateNotifications.setChecked(false);
    }
    if (NewVersionFound.load(std::memory_order_acquire)) {
        auto* notice = new TNewVer(mainWindow);
        notice->setObjectName(QStringLiteral("NewVer"));
    }
}

void UpdateNotificationsClick(QAction& updateNotifications) {
    const bool turnOn = !updateNotifications.isChecked();
    updateNotifications.setChecked(turnOn);
    if (UpdateRegistry()) {
        try {
            UpdateRegistry()->writeInteger("ShowUpdate", turnOn ? 1 : 0);
        } catch (...) {
            // Network features never show their failures.
        }
    }
}

void connectUpdateNotifications(QAction& updateNotifications) {
    QObject::connect(&updateNotifications, &QAction::triggered, &updateNotifications,
                     [&updateNotifications](bool checked) {
                         // Qt has flipped the mark already; the command flips it itself.
                         updateNotifications.setChecked(!checked);
                         UpdateNotificationsClick(updateNotifications);
                     });
}
