// A readable, seekable byte stream, the input of every digest.
#pragma once

#include <cstddef>
#include <cstdint>

class Stream {
public:
    virtual ~Stream() = default;

    virtual std::int64_t size() = 0;
    virtual std::int64_t position() = 0;
    virtual void seek(std::int64_t position) = 0;
    // Reads up to `count` bytes at the current position and advances it.
    // Returns 0 at the end (or after FileStream::abortReads()); a read error
    // throws, so that it is never taken for the end.
    virtual std::size_t read(void* buffer, std::size_t count) = 0;
};
