#pragma once

#include <cstdint>

namespace platform {

// A millisecond tick counter that wraps at 2^32 (Windows GetTickCount);
// only differences between two readings mean anything.
std::uint32_t tickCountMs();

}  // namespace platform
