/*
 * Copies bytes out from position_ and moves it on; seek keeps position_ within the data, so a read
 * at the end returns 0.
 */
#include "engine/memorystream.h"

#include <algorithm>
#include <cstring>

void MemoryStream::seek(std::int64_t position) {
    position_ = std::clamp<std::int64_t>(position, 0, size());
}

std::size_t MemoryStream::read(void* buffer, std::size_t count) {
    const auto available = static_cast<std::size_t>(size() - position_);
    const std::size_t n = std::min(count, available);
    if (n > 0)
        std::memcpy(buffer, bytes_.data() + position_, n);
    position_ += static_cast<std::int64_t>(n);
    return n;
}
