#include "update/checksteps.h"

#include "net/securefirst.h"
#include "net/tagvalue.h"
#include "platform/systeminfo.h"
#include "platform/webaddresses.h"
#include "update/checkerrors.h"
#include "update/checkrules.h"
#include "update/guardedstore.h"
#include "update/scramble.h"

StoredState readStoredState(GuardedStore& store, const QString& appVersion) {
    StoredState state;
    state.lastDate = store.readString("LastUpdateCheck");
    state.count = store.readInteger("LastUpdateCheckCount", 0);
    const QString installed = store.readString("InstalledVersion");

    // The old InstalledVersion must be read before it is overwritten below, or a version change
    // would go unseen. With a stored count of 7, the same version gives 8 and a different one
    // gives 1.
    state.howMany = nextHowMany(store.readInteger("HowMany", 0), installed, appVersion);
    store.writeInteger("HowMany", state.howMany);
    store.writeString("InstalledVersion", appVersion);

    state.downloadUrl = store.readString("CurrentURL");
    if (!state.downloadUrl.isEmpty()) {
        state.downloadUrl = UnscrambleText(state.downloadUrl);
    }
    state.showUpdate = store.readInteger("ShowUpdate", 1);
    return state;
}

QStringList checkFields(const CheckRequest& request, CheckFailureRecord& failures) {
    QStringList fields{
        QStringLiteral("cmd=check"), QStringLiteral("appname=") + request.appTitle,
        QStringLiteral("version=") + request.appVersion,
        QStringLiteral("os=") + QString::fromStdString(platform::OperatingSystemDescription())};
    try {
        fields << QStringLiteral("local=") + QString::fromStdString(platform::LocaleName2());
    } catch (...) {
        failures.AddCheckError(QStringLiteral("Error: LocaleName2 problem!"));
    }
    fields << QStringLiteral("guid=") + request.guid;
    try {
        fields << QStringLiteral("howmany=") + QString::number(request.howMany);
    } catch (...) {
        failures.AddCheckError(QStringLiteral("Error: HM variable problem!"));
    }
    return fields;
}

ServerAnswer askServer(const QStringList& fields, int timeoutMs, CheckFailureRecord& failures) {
    const SecureFirstAnswer answer = postSecureFirst(
        QString::fromStdString(platform::webAddresses().updateAddress()), fields, timeoutMs);
    if (answer.secureError) {
        failures.AddCheckError(QStringLiteral("HTTPS Response:\r") + *answer.secureError);
    }
    if (answer.answeredOverPlainHttp) {
        failures.ClearCheckErrors();
    }
    if (answer.plainError) {
        failures.AddCheckError(QStringLiteral("HTTP Response:\r") + *answer.plainError);
    }
    return ServerAnswer{answer.body, answer.answeredOverPlainHttp};
}

std::optional<CountedCheck> storeAnswer(const ServerAnswer& answer, const StoredState& state,
                                        const QString& today, const QString& appVersion,
                                        GuardedStore& store, CheckFailureRecord& failures) {
    const QString& body = answer.body;
    const QStringList lines = responseLines(body);
    if (body.startsWith(QStringLiteral("ERROR"))) {
        failures.AddCheckError(QStringLiteral("INVALIDSERVERRESPONSE"));
    }
    if (!failures.CheckFailed()) {
        const QString result = TagValue(responseLine(lines, 4), QStringLiteral("result"));
        if (result != QStringLiteral("0") && result != QStringLiteral("1")) {
            failures.AddCheckError(QStringLiteral("INVALIDSERVERRESPONSE"));
        }
    }
    if (failures.CheckFailed()) {
        return std::nullopt;
    }

    const int count = nextCheckCount(state.lastDate, state.count, today);
    store.writeString("LastUpdateCheck", today);
    store.writeInteger("LastUpdateCheckCount", count);

    CountedCheck counted;
    counted.latestVersion = TagValue(responseLine(lines, 1), QStringLiteral("version"));
    store.writeString("CurrentVersion", counted.latestVersion);

    // The stored address stays the one of the last answer over HTTPS: it
    // belongs to an earlier version, so this run's link is not it either.
    if (!answer.overPlainHttp) {
        counted.downloadUrl = TagValue(responseLine(lines, 2), QStringLiteral("url"));
        store.writeString("CurrentURL", ScrambleText(counted.downloadUrl));
    }

    counted.announce = shouldAnnounce(counted.latestVersion, appVersion, state.showUpdate,
                                      state.lastDate, today, count);
    return counted;
}
