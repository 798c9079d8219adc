#include "update/checker.h"

#include <cxxabi.h>

#include <QMutex>
#include <QMutexLocker>
#include <QPointer>
#include <cstdlib>
#include <exception>
#include <memory>
#include <optional>
#include <typeinfo>

#include "platform/appidentity.h"
#include "platform/systeminfo.h"
#include "platform/updatestore.h"
#include "platform/webaddresses.h"
#include "update/checkerrors.h"
#include "update/checkrules.h"
#include "update/md5hex.h"
#include "update/postform.h"
#include "update/scramble.h"
#include "update/updateresults.h"

namespace {

QMutex optionsMutex;
std::optional<CheckerOptions> testOptions;

QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

QString className(const std::exception& error) {
    const char* mangled = typeid(error).name();
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    return QString::fromLatin1(status == 0 && demangled ? demangled.get() : mangled);
}

// The store's reads and writes never end the worker: a failed read gives the
// default and a failed write is dropped, so CheckFinished is always reached.
class GuardedStore {
public:
    explicit GuardedStore(UpdateStateStore* store) : store_(store) {}

    QString readString(const char* name) {
        if (store_ == nullptr) {
            return {};
        }
        try {
            std::string value;
            return store_->readString(name, value) ? qs(value) : QString();
        } catch (...) {
            return {};
        }
    }
    int readInteger(const char* name, int fallback) {
        if (store_ == nullptr) {
            return fallback;
        }
        try {
            return store_->readInteger(name, fallback);
        } catch (...) {
            return fallback;
        }
    }
    void writeString(const char* name, const QString& value) {
        if (store_ == nullptr) {
            return;
        }
        try {
            store_->writeString(name, value.toStdString());
        } catch (...) {
        }
    }
    void writeInteger(const char* name, int value) { writeString(name, QString::number(value)); }

private:
    UpdateStateStore* store_;
};

}  // namespace

TChecker::TChecker(CheckerOptions options) : options_(std::move(options)) {
    if (!options_.today) {
        options_.today = shortDateToday;
    }
    setObjectName(QStringLiteral("TChecker"));
}

CheckerOptions TChecker::defaultOptions() {
    QMutexLocker lock(&optionsMutex);
    if (testOptions) {
        return *testOptions;
    }
    return CheckerOptions{shortDateToday, 10000};
}

void TChecker::setDefaultOptionsForTests(CheckerOptions options) {
    QMutexLocker lock(&optionsMutex);
    testOptions = std::move(options);
}

namespace {
// The checker of this run; guarded because it deletes itself when done.
QPointer<TChecker>& runningChecker() {
    static QPointer<TChecker> checker;
    return checker;
}
}  // namespace

TChecker* TChecker::startChecker() {
    auto* checker = new TChecker;
    connect(checker, &QThread::finished, checker, &QObject::deleteLater);
    runningChecker() = checker;
    checker->start();
    return checker;
}

bool TChecker::stopRunningCheck(int timeoutMs) {
    abortAllPostForms();
    TChecker* checker = runningChecker().data();
    return !checker || checker->wait(QDeadlineTimer(timeoutMs));
}

void TChecker::run() {
    Execute();
}

void TChecker::Execute() {
    CheckFinished.store(false, std::memory_order_release);
    ClearCheckErrors();

    const AppIdentity& identity = appIdentity();
    const QString appTitle = qs(identity.AppTitle);
    const QString appVersion = qs(identity.AppVersion);
    const QString today = options_.today();

    QString subkey;
    try {
        subkey = MD5Hex(appTitle);
    } catch (...) {
        AddCheckError(QStringLiteral("Error: MD5 generate problem!"));
    }
    QString guid;
    try {
        guid = qs(ReadMachineGuid());
    } catch (...) {
        AddCheckError(QStringLiteral("Error: GUID generate problem!"));
    }
    std::unique_ptr<UpdateStateStore>& registry = UpdateRegistry();
    try {
        registry = openUpdateStateStore(subkey.toStdString());
    } catch (...) {
        registry.reset();
        AddCheckError(QStringLiteral("Error: Registry open problem!"));
    }
    GuardedStore store(registry.get());

    const QString lastDate = store.readString("LastUpdateCheck");
    int count = store.readInteger("LastUpdateCheckCount", 0);
    const QString installed = store.readString("InstalledVersion");

    const int howMany = nextHowMany(store.readInteger("HowMany", 0), installed, appVersion);
    store.writeInteger("HowMany", howMany);
    store.writeString("InstalledVersion", appVersion);

    QString downloadUrl = store.readString("CurrentURL");
    if (!downloadUrl.isEmpty()) {
        downloadUrl = UnscrambleText(downloadUrl);
    }
    DownloadURL() = downloadUrl;
    const int showUpdate = store.readInteger("ShowUpdate", 1);
    ShowUpdate.store(showUpdate, std::memory_order_relaxed);

    if (mayAskServer(showUpdate, lastDate, count, today)) {
        try {
            QStringList fields{QStringLiteral("cmd=check"), QStringLiteral("appname=") + appTitle,
                               QStringLiteral("version=") + appVersion,
                               QStringLiteral("os=") + qs(OperatingSystemDescription())};
            try {
                fields << QStringLiteral("local=") + qs(LocaleName2());
            } catch (...) {
                AddCheckError(QStringLiteral("Error: LocaleName2 problem!"));
            }
            fields << QStringLiteral("guid=") + guid;
            try {
                fields << QStringLiteral("howmany=") + QString::number(howMany);
            } catch (...) {
                AddCheckError(QStringLiteral("Error: HM variable problem!"));
            }

            const QString address = qs(webAddresses().updateAddress());
            QString body;
            try {
                body = PostForm(QStringLiteral("https://") + address, fields, options_.timeoutMs);
            } catch (const std::exception& secureError) {
                AddCheckError(QStringLiteral("HTTPS Response:\r") +
                              QString::fromUtf8(secureError.what()));
                // An answer that came over HTTPS, even an unusable one, is
                // final: the plain request could be answered by anyone.
                if (mayRetryOverPlainHttp(secureError)) {
                    try {
                        body = PostForm(QStringLiteral("http://") + address, fields,
                                        options_.timeoutMs);
                        ClearCheckErrors();
                    } catch (const std::exception& plainError) {
                        AddCheckError(QStringLiteral("HTTP Response:\r") +
                                      QString::fromUtf8(plainError.what()));
                        body.clear();
                    }
                }
            }

            const QStringList lines = responseLines(body);
            if (body.startsWith(QStringLiteral("ERROR"))) {
                AddCheckError(QStringLiteral("INVALIDSERVERRESPONSE"));
            }
            if (!CheckFailed()) {
                const QString result = TagValue(responseLine(lines, 4), QStringLiteral("result"));
                if (result != QStringLiteral("0") && result != QStringLiteral("1")) {
                    AddCheckError(QStringLiteral("INVALIDSERVERRESPONSE"));
                }
            }
            if (!CheckFailed()) {
                count = nextCheckCount(lastDate, count, today);
                store.writeString("LastUpdateCheck", today);
                store.writeInteger("LastUpdateCheckCount", count);

                LatestVersion() = TagValue(responseLine(lines, 1), QStringLiteral("version"));
                store.writeString("CurrentVersion", LatestVersion());

                DownloadURL() = TagValue(responseLine(lines, 2), QStringLiteral("url"));
                store.writeString("CurrentURL", ScrambleText(DownloadURL()));

                if (shouldAnnounce(LatestVersion(), appVersion, showUpdate, lastDate, today,
                                   count)) {
                    NewVersionFound.store(true, std::memory_order_release);
                }
            }
        } catch (const std::exception& error) {
            AddCheckError(className(error) + QStringLiteral(" Error:\r") +
                          QString::fromUtf8(error.what()));
        } catch (...) {
            AddCheckError(QStringLiteral("Exception Error:\runknown error"));
        }
    }

    CheckFinished.store(true, std::memory_order_release);
}
