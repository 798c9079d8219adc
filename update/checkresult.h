// What one update check leaves for the main window and the notice.
#pragma once

#include <QString>
#include <atomic>
#include <memory>

#include "platform/updatestore.h"
#include "update/checkerrors.h"

// Shared by the worker and the window's UpdateCheck (a shared_ptr each), so
// that a worker still running when the window goes writes into memory that
// is still there.
//
// Publication: the worker writes every other member and then stores
// `finished` = true with release; the user-interface thread loads `finished`
// with acquire before it reads any of them. The acquire that sees true
// therefore sees all those writes, and from then on the worker touches
// nothing here, so no lock is needed.
struct CheckResult {
    std::atomic<bool> finished{false};

    // A version is to be announced.
    bool newVersionFound = false;
    // "ShowUpdate" as the worker read it.
    int showUpdate = 1;
    // The version of the last valid answer; empty when there was none.
    QString latestVersion;
    // The stored download address, or the one of this run's valid answer.
    QString downloadUrl;
    CheckFailureRecord failures;
    // Opened by the worker and kept for the menu command; null when it could
    // not be opened.
    std::unique_ptr<platform::UpdateStateStore> store;
};
