// The input side shared by the 64-byte-block digests (MD5, SHA-1): bytes are
// handed on in whole blocks, a partial block waits for the next call.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

class BlockFeeder {
public:
    static constexpr std::size_t kBlockSize = 64;

    // Counts `size` bytes and calls compress(blocks, count) for every run of
    // whole blocks, straight from `data` where it can.
    template <typename Compress>
    void feed(const void* data, std::size_t size, Compress&& compress) {
        const auto* p = static_cast<const unsigned char*>(data);
        length_ += size;
        if (pendingSize_ > 0) {
            const std::size_t take = std::min(size, kBlockSize - pendingSize_);
            std::memcpy(pending_ + pendingSize_, p, take);
            pendingSize_ += take;
            p += take;
            size -= take;
            if (pendingSize_ < kBlockSize) {
                return;
            }
            compress(pending_, std::size_t{1});
            pendingSize_ = 0;
        }
        compress(p, size / kBlockSize);
        p += size / kBlockSize * kBlockSize;
        size %= kBlockSize;
        std::memcpy(pending_, p, size);
        pendingSize_ = size;
    }

    std::uint64_t length() const { return length_; }
    std::size_t pendingSize() const { return pendingSize_; }

    // Bytes of padding before the 8-byte length field: at least one, so the
    // padded message ends on a block boundary.
    std::size_t padSize() const { return (pendingSize_ < 56 ? 56 : 120) - pendingSize_; }

private:
    std::uint64_t length_ = 0;
    unsigned char pending_[kBlockSize];
    std::size_t pendingSize_ = 0;
};
