#include <windows.h>

#include "../tickcount.h"

std::uint32_t platform::tickCountMs() {
    return GetTickCount();
}
