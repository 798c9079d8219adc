// One read of a stream feeding several digests at once. The calling thread
// reads large blocks into a small ring of buffers; worker threads (as many
// as there are cores and digests) hand each block to every digest, straight
// from the ring, without copying. A buffer is read into again only once
// every digest has consumed the block it holds, so the reader is never more
// than the ring ahead of the slowest digest and memory stays the ring's.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <string>

#include "engine/digest.h"
#include "engine/stream.h"

// Large enough that a read and a hand-over cost little next to the hashing;
// the ring lets the digests drift apart by a few blocks without stalling.
inline constexpr std::size_t kPassBlockSize = std::size_t{1} << 20;
inline constexpr std::size_t kPassRingBlocks = 8;

struct OnePassOptions {
    std::size_t blockSize = kPassBlockSize;
    std::size_t ringBlocks = kPassRingBlocks;
    // Worker threads; 0: one per core, never more than there are digests.
    unsigned threads = 0;
    // When set (from any thread), the pass ends at its next block boundary
    // and computes nothing more.
    const std::atomic<bool>* stop = nullptr;
    // Test seam: runs on the reading thread after each block is read, with
    // the bytes read so far.
    std::function<void(std::uint64_t bytesRead)> afterBlock;
};

// Which digests a pass computes, indexed like kDigests.
using DigestSelection = std::array<bool, kDigestCount>;

struct DigestOutcome {
    // The pass computed this digest: `text` holds its text, or `error` what
    // stopped it (DigestUnavailable or DigestRefused at its start, a
    // DigestError of the library while it ran).
    bool done = false;
    std::string text;
    std::exception_ptr error;
};

struct OnePassResult {
    std::array<DigestOutcome, kDigestCount> outcomes;  // indexed like kDigests
    std::uint64_t bytesRead = 0;
    bool stopped = false;  // ended by OnePassOptions::stop: no outcome is done
};

// Digests `stream` from its position until a read yields no bytes, with
// every selected digest, reading each byte once. Reads nothing when no
// selected digest can run. A read error ends the pass and propagates (the
// threads have ended by then); digests' own failures are in their outcomes.
OnePassResult hashInOneRead(Stream& stream, const DigestSelection& selection,
                            const OnePassOptions& options = {});

// The options that every hash job's read starts from (the job sets `stop`).
// Tests make the blocks small or act between blocks through them.
OnePassOptions jobPassOptions();
void setJobPassOptions(OnePassOptions options);
