/*
 * Keeps one program-wide set of identity strings in a function-local static and builds such sets
 * from version data. The first access, read or set, fills it from the build constants.
 * setAppIdentity assigns over that same object, so a reference from appIdentity() then shows the
 * new strings.
 */
#include "platform/appidentity.h"

#include <cstdio>

#include "pendrel/buildinfo.h"

namespace platform {

namespace {

AppIdentity builtInIdentity() {
    TEXEVersionData data;
    data.CompanyName = PENDREL_COMPANY;
    data.ProductName = PENDREL_PRODUCT;
    FixedFileVersion version{PENDREL_VERSION_MAJOR, PENDREL_VERSION_MINOR, PENDREL_VERSION_PATCH,
                             PENDREL_VERSION_TWEAK};
    return makeAppIdentity(data, version);
}

AppIdentity& identity() {
    static AppIdentity value = builtInIdentity();
    return value;
}

}  // namespace

AppIdentity makeAppIdentity(const TEXEVersionData& data, const FixedFileVersion& version) {
    AppIdentity id;
    id.AppCompany = data.CompanyName;
    id.AppProduct = data.ProductName;
    id.AppTitle = id.AppCompany + " - " + id.AppProduct;
    char text[32];
    // Two ints of at most 11 characters, the dot and the terminator need 24 bytes.
    std::snprintf(text, sizeof text, "%d.%d", version.major, version.minor);
    id.AppVersion = text;
    return id;
}

const AppIdentity& appIdentity() {
    return identity();
}

void setAppIdentity(const AppIdentity& value) {
    identity() = value;
}

}  // namespace platform
