// The main window's side of the update check: its 1000 ms timer and the Help
// menu entry "Update Notifications".
#pragma once

class QAction;
class QTimer;
class QWidget;

// One tick of TimerChecker. The first tick of the run starts the TChecker
// worker. Later ticks wait for it to finish; then the tick stops `timer`,
// enables `updateNotifications`, removes its check mark when notifications
// are off, and opens the update notice (a top-level window named "NewVer",
// deleted with `mainWindow`) when a new version is to be announced.
void TimerCheckerTick(QTimer& timer, QAction& updateNotifications, QWidget* mainWindow);

// The menu command: if the entry is checked, unchecks it and stores
// "ShowUpdate" = 0, else checks it and stores 1, through the store the worker
// opened. Call it only after the entry was enabled by TimerCheckerTick.
//
// Qt flips a checkable QAction by itself before it emits triggered(); to keep
// one flip per click, wire the entry with connectUpdateNotifications() or undo
// Qt's flip before calling this from a triggered() handler.
void UpdateNotificationsClick(QAction& updateNotifications);

// Connects updateNotifications.triggered to UpdateNotificationsClick so that
// one click flips the check mark once.
void connectUpdateNotifications(QAction& updateNotifications);
