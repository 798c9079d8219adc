/*
 * Millisecond count since system start; in 32 bits it wraps to zero after about 49.7 days.
 */
#include <windows.h>

#include "platform/tickcount.h"

std::uint32_t platform::tickCountMs() {
    return GetTickCount();
}
