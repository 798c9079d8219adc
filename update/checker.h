// TChecker: the once-per-run update check on a worker thread.
#pragma once

#include <QString>
#include <QThread>
#include <functional>

struct CheckerOptions {
    // Today's date text; the counting rules compare it with the stored one.
    std::function<QString()> today;
    int timeoutMs = 10000;
};

class TChecker : public QThread {
    Q_OBJECT
public:
    explicit TChecker(CheckerOptions options = defaultOptions());

    // Creates a checker that starts at once and deletes itself when done.
    static TChecker* startChecker();

    // As the program ends: aborts the running check's request and waits up
    // to `timeoutMs` for its worker to finish, so that no worker still runs
    // while the process tears down. True when no worker is left running.
    static bool stopRunningCheck(int timeoutMs);

    // One check, steps 1 to 18, on the calling thread. Reports only through
    // the values of updateresults.h and the failure record; never throws, and
    // always ends by setting CheckFinished.
    void Execute();

    // The options startChecker() uses: the user's short date and 10000 ms.
    static CheckerOptions defaultOptions();
    static void setDefaultOptionsForTests(CheckerOptions options);

protected:
    void run() override;

private:
    CheckerOptions options_;
};
