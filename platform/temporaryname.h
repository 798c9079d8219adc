// The names of the temporary files that writeFileAtomically makes beside its
// target: ".pd", a decimal number, ".tmp". One place for the pattern, so that
// the clean-up of stale ones removes exactly what the writer makes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

std::string temporaryFileName(std::uint32_t number);

// True for a name temporaryFileName gives, and nothing else.
bool isTemporaryFileName(std::string_view name);

}  // namespace platform
