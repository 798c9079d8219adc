// The update check's persistent state: Windows registry key
// HKEY_CURRENT_USER\SOFTWARE\Microsoft\TL\ServiceModules\<subkey>\Settings
// with string values; elsewhere an INI file in the per-user configuration
// folder, "TL/ServiceModules/<subkey>.ini", section "Settings", same names.
#pragma once

#include <memory>
#include <string>

namespace platform {

class UpdateStateStore {
public:
    virtual ~UpdateStateStore() = default;

    // Reads a string value; false when it is missing or can't be read.
    virtual bool readString(const std::string& name, std::string& value) = 0;
    // Writes a string value; throws std::runtime_error on failure.
    virtual void writeString(const std::string& name, const std::string& value) = 0;

    // Integer values are stored as decimal text; `fallback` when the value is
    // missing or not a whole number.
    int readInteger(const std::string& name, int fallback);
    void writeInteger(const std::string& name, int value);
};

// Opens the store for `subkey`, creating it when missing. Throws
// std::runtime_error when it can't be created or opened.
std::unique_ptr<UpdateStateStore> openUpdateStateStore(const std::string& subkey);

}  // namespace platform
