// The three steps of one update check, apart so that each one's rules can be
// tested on its own: read the stored state, ask the server, store the answer.
// TChecker::Execute runs them in that order.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

class CheckFailureRecord;
class GuardedStore;

// The stored state as this run found it.
struct StoredState {
    QString lastDate;     // "LastUpdateCheck"
    int count = 0;        // "LastUpdateCheckCount"
    int howMany = 1;      // this run's "HowMany", as written back
    QString downloadUrl;  // "CurrentURL", unscrambled
    int showUpdate = 1;   // "ShowUpdate"
};

// Reads the state and counts this run: writes "HowMany" (nextHowMany) and
// "InstalledVersion" = `appVersion`. Values that are missing or unreadable
// give their defaults.
StoredState readStoredState(GuardedStore& store, const QString& appVersion);

// What the request tells the server about this program and machine.
struct CheckRequest {
    QString appTitle;
    QString appVersion;
    QString guid;
    int howMany = 1;
};

// The form fields in the server's order: cmd, appname, version, os, local,
// guid, howmany. A field whose value can't be built ("local", "howmany") is
// left out and noted.
QStringList checkFields(const CheckRequest& request, CheckFailureRecord& failures);

// Posts `fields` to the update address by the secure-first rule. Notes
// "HTTPS Response:" or "HTTP Response:", a carriage return and the message
// for each attempt that raised; an answer over plain HTTP clears every note
// of the run, earlier ones included. The body that arrived, empty when none.
QString askServer(const QStringList& fields, int timeoutMs, CheckFailureRecord& failures);

// A check that counted: what its answer said.
struct CountedCheck {
    QString latestVersion;  // line 1, "version"
    QString downloadUrl;    // line 2, "url"
    bool announce = false;  // shouldAnnounce
};

// Judges `body`: a body that begins with "ERROR", or whose line 4 "result" is
// neither "0" nor "1", is noted "INVALIDSERVERRESPONSE". While the record
// holds no failure, of this step or an earlier one, the check counts: it
// writes "LastUpdateCheck", "LastUpdateCheckCount" (nextCheckCount),
// "CurrentVersion" and "CurrentURL" (scrambled) and returns what the answer
// said. Otherwise nothing is written and the result is empty.
std::optional<CountedCheck> storeAnswer(const QString& body, const StoredState& state,
                                        const QString& today, const QString& appVersion,
                                        GuardedStore& store, CheckFailureRecord& failures);
