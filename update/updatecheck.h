// The update check of one run as the main window drives it: its timer's
// ticks start the worker and then collect the outcome, which the window
// applies to its menu entry and turns into the notice; the user's choice
// from the menu is stored here. Touches no widget.
#pragma once

#include <QObject>
#include <QString>
#include <memory>
#include <optional>

#include "update/checker.h"

struct CheckResult;

// A new version to announce in the update notice.
struct UpdateAnnouncement {
    QString latestVersion;
    // The address the notice's link opens; empty: the web site's.
    QString downloadUrl;
};

// What a finished check leaves for the window.
struct UpdateCheckOutcome {
    // "ShowUpdate" was not 0: "Update Notifications" keeps its check mark.
    bool notificationsOn = true;
    std::optional<UpdateAnnouncement> announcement;
};

class UpdateCheck : public QObject {
public:
    explicit UpdateCheck(CheckerOptions options = {}, QObject* parent = nullptr);
    // A worker still running keeps its share of the result and ends alone.
    ~UpdateCheck() override;

    // One tick of TimerChecker. The first tick starts the TChecker worker and
    // gives nothing; later ticks give nothing while it runs, then its outcome.
    std::optional<UpdateCheckOutcome> tick();

    // The user's choice from the Help menu: "ShowUpdate" = 1 (on) or 0, stored
    // at once through the store the worker opened. Nothing is stored before
    // the worker has finished (the store is the worker's until then); a
    // failure is not shown, as for every network feature.
    void storeNotificationsChoice(bool on);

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
