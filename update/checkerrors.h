// The update check's failure record. The notes stay in memory only; the
// check itself reads just the flag.
#pragma once

#include <QString>

// One check's record. Written by the worker only and read by others after the
// check has finished (see CheckResult), so it takes no lock.
class CheckFailureRecord {
public:
    // Ignores a note that is empty after trimming; otherwise sets the failed
    // flag and appends the untrimmed note, after two carriage returns when
    // notes exist.
    void AddCheckError(const QString& note);
    void ClearCheckErrors();

    const QString& CheckErrors() const { return notes_; }
    bool CheckFailed() const { return failed_; }

private:
    QString notes_;
    bool failed_ = false;
};
