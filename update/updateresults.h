// Program-wide values shared by the update check worker, the main window's
// timer and the update notice.
//
// Memory order: the worker writes LatestVersion, DownloadURL, ShowUpdate and
// NewVersionFound and then stores CheckFinished = true with release; the UI
// thread reads CheckFinished with acquire before it touches the others, so
// what the worker wrote is visible and no lock is needed.
#pragma once

#include <QString>
#include <atomic>
#include <memory>

class UpdateStateStore;

extern std::atomic<bool> CheckFinished;
extern std::atomic<bool> NewVersionFound;  // only ever set, never reset
extern std::atomic<int> ShowUpdate;        // "ShowUpdate" as the worker read it
// Counted down by the notice's TimerClose; starts at 11.
extern std::atomic<qint64> CloseCountdown;

// Written by the worker before CheckFinished; read after it.
QString& LatestVersion();
QString& DownloadURL();

// Opened by the worker and kept for the menu command; null when it could not
// be opened. Used by one thread at a time (worker, then UI thread).
std::unique_ptr<UpdateStateStore>& UpdateRegistry();

// Whether TimerChecker's first tick has started the worker.
extern std::atomic<bool> CheckerStarted;

// Puts every value above back to its state at program start.
void resetUpdateResultsForTests();
