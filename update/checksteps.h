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

// The server's answer and the transport it came over.
struct ServerAnswer {
    QString body;  // empty when no answer arrived
    // The answer came over plain HTTP, after the HTTPS attempt failed. Anyone
    // on the way can give such an answer: it may tell that a version exists,
    // but the address it names is neither opened nor stored.
    bool overPlainHttp = false;
};

// Posts `fields` to the update address by the secure-first rule. Notes
// "HTTPS Response:" or "HTTP Response:", a carriage return and the message
// for each attempt that raised; an answer over plain HTTP clears every note
// of the run, earlier ones included.
ServerAnswer askServer(const QStringList& fields, int timeoutMs, CheckFailureRecord& failures);

// A check that counted: what its answer said.
struct CountedCheck {
    QString latestVersion;  // line 1, "version"
    QString downloadUrl;    // line 2, "url"; empty for an answer over plain HTTP
    bool announce = false;  // shouldAnnounce
};

// Judges the answer's body: one that begins with "ERROR", or whose line 4
// "result" is neither "0" nor "1", is noted "INVALIDSERVERRESPONSE". While
// the record holds no failure, of this step or an earlier one, the check
// counts: it writes "LastUpdateCheck", "LastUpdateCheckCount"
// (nextCheckCount), "CurrentVersion" and, for an answer over HTTPS only,
// "CurrentURL" (scrambled), and returns what the answer said. An answer over
// plain HTTP leaves the stored address as it was and gives no address, so
// the notice links to the web site. Otherwise nothing is written and the
// result is empty.
std::optional<CountedCheck> storeAnswer(const ServerAnswer& answer, const StoredState& state,
                                        const QString& today, const QString& appVersion,
                                        GuardedStore& store, CheckFailureRecord& failures);
