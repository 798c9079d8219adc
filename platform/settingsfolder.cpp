#include <system_error>

#include "platform/folders.h"
#include "platform/utf8path.h"

namespace platform {

std::filesystem::path ChooseSettingsFolder(const std::filesystem::path& exeDir,
                                           const std::string& company, const std::string& product) {
    if (!platform::isSystemProgramFolder(exeDir) && IsDirWritable(exeDir)) {
        return exeDir / "";
    }
    std::filesystem::path base = platform::userConfigFolder();
    if (base.empty()) {
        // Without a per-user folder the two levels land at the root, as an
        // empty base followed by a separator would give.
        base = std::filesystem::path::string_type(1, std::filesystem::path::preferred_separator);
    }
    const std::filesystem::path companyDir = base / platform::pathFromUtf8(company);
    const std::filesystem::path productDir = companyDir / platform::pathFromUtf8(product);
    // The whole chain: on a new account even ~/.config (or the folder that
    // XDG_CONFIG_HOME names) may not exist yet.
    std::error_code ignored;
    std::filesystem::create_directories(productDir, ignored);
    return productDir / "";
}

}  // namespace platform
