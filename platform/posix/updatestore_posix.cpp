// Outside Windows the update state lives in an INI file; each access reads
// or rewrites the file, as the registry would show another instance's writes.
#include <stdexcept>
#include <system_error>

#include "platform/folders.h"
#include "platform/inifile.h"
#include "platform/updatestore.h"
#include "platform/utf8path.h"

namespace platform {

namespace {

constexpr const char* sectionName = "Settings";

class IniUpdateStateStore : public UpdateStateStore {
public:
    explicit IniUpdateStateStore(std::filesystem::path file) : file_(std::move(file)) {}

    bool readString(const std::string& name, std::string& value) override {
        IniFile ini(file_);
        ini.load();
        if (auto found = ini.value(sectionName, name)) {
            value = std::move(*found);
            return true;
        }
        return false;
    }

    void writeString(const std::string& name, const std::string& value) override {
        IniFile ini(file_);
        ini.load();
        ini.writeString(sectionName, name, value);
        ini.save();
    }

private:
    std::filesystem::path file_;
};

}  // namespace

std::unique_ptr<UpdateStateStore> openUpdateStateStore(const std::string& subkey) {
    const std::filesystem::path base = platform::userConfigFolder();
    if (base.empty()) {
        throw std::runtime_error("No per-user configuration folder");
    }
    const std::filesystem::path folder = base / "TL" / "ServiceModules";
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        throw std::runtime_error("Cannot create folder \"" + folder.string() + "\". " +
                                 error.message());
    }
    const std::filesystem::path file = folder / platform::pathFromUtf8(subkey + ".ini");
    if (!std::filesystem::exists(file, error)) {
        IniFile empty(file);
        empty.save();  // throws, naming the file, when it can't be created
    }
    return std::make_unique<IniUpdateStateStore>(file);
}

}  // namespace platform
