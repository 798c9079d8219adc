#include "platform/temporaryname.h"

namespace {
constexpr std::string_view kPrefix = ".pd";
constexpr std::string_view kSuffix = ".tmp";
constexpr std::size_t kMaxDigits = 10;  // of a 32-bit number
}  // namespace

namespace platform {

std::string temporaryFileName(std::uint32_t number) {
    return std::string(kPrefix) + std::to_string(number) + std::string(kSuffix);
}

bool isTemporaryFileName(std::string_view name) {
    if (name.size() <= kPrefix.size() + kSuffix.size() || !name.starts_with(kPrefix) ||
        !name.ends_with(kSuffix)) {
        return false;
    }
    const std::string_view digits =
        name.substr(kPrefix.size(), name.size() - kPrefix.size() - kSuffix.size());
    if (digits.size() > kMaxDigits) {
        return false;
    }
    for (const char c : digits) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    return true;
}

}  // namespace platform
