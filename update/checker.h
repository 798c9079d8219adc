// TChecker: the once-per-run update check on a worker thread.
#pragma once

#include <QString>
#include <QThread>
#include <functional>
#include <memory>

struct CheckResult;

struct CheckerOptions {
    // Today's date text; the counting rules compare it with the stored one.
    // Empty: the user's short date.
    std::function<QString()> today;
    int timeoutMs = 10000;
};

class TChecker : public QThread {
    Q_OBJECT
public:
    // Reports into `result`, which the caller shares.
    explicit TChecker(std::shared_ptr<CheckResult> result, CheckerOptions options = {});

    // Creates a checker that starts at once and deletes itself when done.
    static TChecker* startChecker(std::shared_ptr<CheckResult> result, CheckerOptions options);

    // Whether this run's worker has not finished yet: it may be anywhere in
    // a request, inside Qt's network code, where nothing can stop it.
    static bool checkRunning();

    // In tests: aborts the running check's request and waits up
    // to `timeoutMs` for its worker to finish. True when no worker is left
    // running. (The program itself never waits: see main.)
    static bool stopRunningCheck(int timeoutMs);

    // One check on the calling thread:
    //  - clears the failure record and opens the stored state (noting an
    //    identity or store that fails, and going on);
    //  - readStoredState counts this run and gives the stored values;
    //  - unless notifications are off or today's five checks are used up
    //    (mayAskServer): askServer, then storeAnswer, which counts the check
    //    and decides the announcement when the answer is valid;
    //  - any other error there becomes a note with the error's class name;
    //  - last, `finished` is set with release.
    // Reports only through the result; never throws.
    void Execute();

protected:
    void run() override;

private:
    std::shared_ptr<CheckResult> result_;
    CheckerOptions options_;
};
