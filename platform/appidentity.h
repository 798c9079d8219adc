// The program-wide identity strings, set once while the main window is
// created and read-only afterwards.
#pragma once

#include <string>

#include "platform/versiondata.h"

namespace platform {

struct AppIdentity {
    std::string AppCompany;  // CompanyName of the version data
    std::string AppProduct;  // ProductName of the version data
    std::string AppTitle;    // AppCompany + " - " + AppProduct
    std::string AppVersion;  // "%d.%d" of the fixed file version's major and minor
};

// Builds the identity from version data as the main window does at start.
AppIdentity makeAppIdentity(const TEXEVersionData& data, const FixedFileVersion& version);

// The identity in force. Until setAppIdentity is called it holds the values
// built into the program, so libraries and tests work without a main window.
const AppIdentity& appIdentity();

// Called once by the main window before any worker starts (tests may call it
// again between cases). Not thread-safe against concurrent readers.
void setAppIdentity(const AppIdentity& identity);

}  // namespace platform
