// There are no version resources outside Windows: the identity comes from
// the values CMake builds into the program, the same strings as the resource.
#include "platform/versiondata.h"

#include "pendrel/buildinfo.h"

namespace platform {

TEXEVersionData ReadEXEVersionData(const std::filesystem::path&) {
    TEXEVersionData data;
    data.CompanyName = PENDREL_COMPANY;
    data.FileDescription = PENDREL_PRODUCT;
    data.FileVersion = PENDREL_VERSION_TEXT;
    data.InternalName = PENDREL_PRODUCT;
    data.OriginalFileName = "pendrel";
    data.ProductName = PENDREL_PRODUCT;
    data.ProductVersion = PENDREL_VERSION_TEXT;
    return data;
}

FixedFileVersion ReadFixedFileVersion(const std::filesystem::path&) {
    return {PENDREL_VERSION_MAJOR, PENDREL_VERSION_MINOR, PENDREL_VERSION_PATCH,
            PENDREL_VERSION_TWEAK};
}

}  // namespace platform
