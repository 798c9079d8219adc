#include "update/checkerrors.h"

#include <QMutex>
#include <QMutexLocker>

namespace {

struct FailureRecord {
    QMutex mutex;
    QString notes;
    bool failed = false;
};

// Never destroyed, like the other values a late worker may touch.
FailureRecord& record() {
    static auto* value = new FailureRecord;
    return *value;
}

}  // namespace

void AddCheckError(const QString& note) {
    if (note.trimmed().isEmpty()) {
        return;
    }
    FailureRecord& r = record();
    QMutexLocker lock(&r.mutex);
    r.failed = true;
    if (!r.notes.isEmpty()) {
        r.notes += QStringLiteral("\r\r");
    }
    r.notes += note;
}

void ClearCheckErrors() {
    FailureRecord& r = record();
    QMutexLocker lock(&r.mutex);
    r.notes.clear();
    r.failed = false;
}

QString CheckErrors() {
    FailureRecord& r = record();
    QMutexLocker lock(&r.mutex);
    return r.notes;
}

bool CheckFailed() {
    FailureRecord& r = record();
    QMutexLocker lock(&r.mutex);
    return r.failed;
}
