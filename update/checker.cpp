#include "update/checker.h"

#include <cxxabi.h>

#include <QPointer>
#include <cstdlib>
#include <exception>
#include <typeinfo>

#include "net/postform.h"
#include "platform/appidentity.h"
#include "platform/systeminfo.h"
#include "platform/updatestore.h"
#include "update/checkresult.h"
#include "update/checkrules.h"
#include "update/checksteps.h"
#include "update/guardedstore.h"
#include "update/machineguid.h"
#include "update/md5hex.h"

namespace {

QString className(const std::exception& error) {
    const char* mangled = typeid(error).name();
    int status = 0;
    // __cxa_demangle allocates its text with malloc, hence free as the deleter.
    // "St13runtime_error" becomes "std::runtime_error"; a name it can't read stays mangled.
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    return QString::fromLatin1(status == 0 && demangled ? demangled.get() : mangled);
}

// The checker of this run, for checkRunning and stopRunningCheck; guarded because it deletes
// itself when done.
QPointer<TChecker>& runningChecker() {
    static QPointer<TChecker> checker;
    return checker;
}

}  // namespace

TChecker::TChecker(std::shared_ptr<CheckResult> result, CheckerOptions options)
    : result_(std::move(result)), options_(std::move(options)) {
    // Execute calls this outside its try blocks, where an empty function would throw out of the
    // thread.
    if (!options_.today) {
        options_.today = shortDateToday;
    }
    setObjectName(QStringLiteral("TChecker"));
}

TChecker* TChecker::startChecker(std::shared_ptr<CheckResult> result, CheckerOptions options) {
    auto* checker = new TChecker(std::move(result), std::move(options));
    // Connected before start, so that even a very quick run gets deleted, which happens in the
    // event loop of the creating thread.
    connect(checker, &QThread::finished, checker, &QObject::deleteLater);
    runningChecker() = checker;
    checker->start();
    return checker;
}

bool TChecker::checkRunning() {
    const TChecker* checker = runningChecker().data();
    // Null once the checker is deleted. One whose thread has yet to begin is not finished and so
    // counts as running.
    return checker != nullptr && !checker->isFinished();
}

bool TChecker::stopRunningCheck(int timeoutMs) {
    // Aborting first spares the wait below the rest of the request's timeout.
    abortAllPostForms();
    TChecker* checker = runningChecker().data();
    return !checker || checker->wait(QDeadlineTimer(timeoutMs));
}

void TChecker::run() {
    Execute();
}

void TChecker::Execute() {
    CheckResult& result = *result_;
    CheckFailureRecord& failures = result.failures;
    failures.ClearCheckErrors();

    const platform::AppIdentity& identity = platform::appIdentity();
    const QString appTitle = QString::fromStdString(identity.AppTitle);
    const QString appVersion = QString::fromStdString(identity.AppVersion);
    const QString today = options_.today();

    QString subkey;
    try {
        subkey = MD5Hex(appTitle);
    } catch (...) {
        failures.AddCheckError(QStringLiteral("Error: MD5 generate problem!"));
    }
    QString guid;
    try {
        guid = ReadMachineGuid();
    } catch (...) {
        failures.AddCheckError(QStringLiteral("Error: GUID generate problem!"));
    }
    try {
        result.store = platform::openUpdateStateStore(subkey.toStdString());
    } catch (...) {
        result.store.reset();
        failures.AddCheckError(QStringLiteral("Error: Registry open problem!"));
    }
    GuardedStore store(result.store.get());

    const StoredState state = readStoredState(store, appVersion);
    result.downloadUrl = state.downloadUrl;
    result.showUpdate = state.showUpdate;

    if (mayAskServer(state.showUpdate, state.lastDate, state.count, today)) {
        try {
            const QStringList fields =
                checkFields(CheckRequest{appTitle, appVersion, guid, state.howMany}, failures);
            const ServerAnswer answer = askServer(fields, options_.timeoutMs, failures);
            if (const std::optional<CountedCheck> counted =
                    storeAnswer(answer, state, today, appVersion, store, failures)) {
                result.latestVersion = counted->latestVersion;
                result.downloadUrl = counted->downloadUrl;
                result.newVersionFound = counted->announce;
            }
        } catch (const std::exception& error) {
            failures.AddCheckError(className(error) + QStringLiteral(" Error:\r") +
                                   QString::fromUtf8(error.what()));
        } catch (...) {
            failures.AddCheckError(QStringLiteral("Exception Error:\runknown error"));
        }
    }

    // Last: everything above is published by this release (see CheckResult).
    result.finished.store(true, std::memory_order_release);
}
