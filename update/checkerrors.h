// The update check's failure record. The notes stay in memory only; the
// worker reads just the flag.
#pragma once

#include <QString>

// Ignores a note that is empty after trimming; otherwise sets the failed flag
// and appends the untrimmed note, after two carriage returns when notes exist.
void AddCheckError(const QString& note);
void ClearCheckErrors();

QString CheckErrors();
bool CheckFailed();
