// The update check's decisions, as plain functions.
#pragma once

#include <QString>
#include <QStringList>

// "HowMany" for this run: the stored count (negative as 0), restarted when
// the installed version differs from the running one, plus 1; a count at
// the top of int stays there.
int nextHowMany(int stored, const QString& installedVersion, const QString& appVersion);

// Whether the server may be asked: notifications on, and fewer than five
// counted checks under today's date text.
bool mayAskServer(int showUpdate, const QString& lastDate, int count, const QString& today);

// "LastUpdateCheckCount" after a counted check: 1 on a new date text.
int nextCheckCount(const QString& lastDate, int count, const QString& today);

// Whether a counted check announces `latestVersion`: it differs from the
// running version as text, reads as a signed 32-bit whole number once its
// dots are removed, notifications are exactly 1, and this is not the fifth
// (or later) counted check of the day.
bool shouldAnnounce(const QString& latestVersion, const QString& appVersion, int showUpdate,
                    const QString& lastDate, const QString& today, int newCount);

// The body's lines, split at CR LF, CR or LF.
QStringList responseLines(const QString& body);

// Line `number` (1-based) or "" when the body is shorter.
QString responseLine(const QStringList& lines, int number);

// Today's date as text in the user's short date format.
QString shortDateToday();
