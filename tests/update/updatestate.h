// The update check's stored state as the tests see it: the real store of the
// test identity, under a temporary XDG_CONFIG_HOME (the registry on Windows),
// and the stand-in server the check's requests go to.
#pragma once

#include <QDir>
#include <QString>
#include <QTemporaryDir>
#include <memory>
#include <string>

#ifdef _WIN32
#include <windows.h>
#endif

#include "platform/appidentity.h"
#include "platform/updatestore.h"
#include "platform/webaddresses.h"
#include "tests/fixtures/testwebserver.h"
#include "update/md5hex.h"

namespace updatestate {

// The identity every update test runs as.
inline void setTestIdentity() {
    platform::AppIdentity identity;
    identity.AppCompany = "TOLVANE";
    identity.AppProduct = "Pendrel";
    identity.AppTitle = "TOLVANE - Pendrel";
    identity.AppVersion = "2.3";
    platform::setAppIdentity(identity);
}

inline QString subkey() {
    return MD5Hex(QString::fromStdString(platform::appIdentity().AppTitle));
}

inline std::unique_ptr<platform::UpdateStateStore> open() {
    return platform::openUpdateStateStore(subkey().toStdString());
}

// A stored value, or "<missing>".
inline QString value(const char* name) {
    std::string text;
    return open()->readString(name, text) ? QString::fromStdString(text)
                                          : QStringLiteral("<missing>");
}

inline void put(const char* name, const QString& text) {
    open()->writeString(name, text.toStdString());
}

// The store outlives the process: an INI file under XDG_CONFIG_HOME
// (`configHome` here), or on Windows the registry key of this identity,
// which a test cannot move elsewhere.
inline void forget([[maybe_unused]] const QString& configHome) {
#ifdef _WIN32
    const std::wstring key = L"SOFTWARE\\Microsoft\\TL\\ServiceModules\\" + subkey().toStdWString();
    RegDeleteTreeW(HKEY_CURRENT_USER, key.c_str());
#else
    QDir(configHome + "/TL").removeRecursively();
#endif
}

// A temporary configuration home, the test identity and the stand-in server
// that the web addresses point at.
struct Setup {
    QTemporaryDir configHome;
    std::unique_ptr<TestWebServer> server;

    // In initTestCase; false when no temporary folder could be made.
    bool start() {
        if (!configHome.isValid()) {
            return false;
        }
        server = std::make_unique<TestWebServer>();
        platform::webAddresses().setHost(server->hostAndPort().toStdString());
        setTestIdentity();
        return true;
    }
    // In init: no stored state, no scripted answer, and the configuration
    // home in use again (a test may point it elsewhere).
    void reset() {
        qputenv("XDG_CONFIG_HOME", configHome.path().toUtf8());
        forget(configHome.path());
        server->reset();
    }
    // In cleanupTestCase.
    void stop() {
        forget(configHome.path());
        server.reset();
    }
};

}  // namespace updatestate
