// For tests that run the program's test build (exitprobe.cpp) as a child
// process: where it is and waiting for the files it makes.
#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QTest>

namespace exitprobe {

inline QString program() {
    return QCoreApplication::applicationDirPath() + QStringLiteral("/" PENDREL_EXIT_PROBE);
}

// Waits until `name` exists; false when `guardMs` passed or the program ended
// first.
inline bool waitForFile(const QString& name, const QProcess& program, int guardMs) {
    const QDeadlineTimer guard(guardMs);
    while (!QFile::exists(name)) {
        if (guard.hasExpired() || program.state() == QProcess::NotRunning) {
            return false;
        }
        QTest::qSleep(5);
    }
    return true;
}

}  // namespace exitprobe
