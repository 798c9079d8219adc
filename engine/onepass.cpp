#include "engine/onepass.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "engine/internal/cryptolib.h"
#include "engine/internal/runningdigest.h"

namespace {

// How often a waiting thread looks at OnePassOptions::stop, which is set
// without a notification.
constexpr auto kStopPoll = std::chrono::milliseconds(10);

// Fills `buffer` unless the stream ends first; `atEnd` tells that it did.
std::size_t readBlock(Stream& stream, unsigned char* buffer, std::size_t size, bool& atEnd) {
    std::size_t got = 0;
    while (got < size) {
        const std::size_t n = stream.read(buffer + got, size - got);
        if (n == 0) {
            atEnd = true;
            break;
        }
        got += n;
    }
    return got;
}

// One selected digest that started.
struct Lane {
    std::size_t index = 0;  // in kDigests
    std::unique_ptr<RunningDigest> digest;
    std::uint64_t next = 0;  // the block it consumes next
    bool busy = false;       // a worker is feeding it a block
    std::exception_ptr error;
};

struct Slot {
    std::unique_ptr<unsigned char[]> bytes;
    std::size_t size = 0;
};

class Pass {
public:
    Pass(Stream& stream, const OnePassOptions& options, std::vector<Lane> lanes)
        : stream_(stream),
          options_(options),
          blockSize_(std::max<std::size_t>(options.blockSize, 1)),
          ring_(std::max<std::size_t>(options.ringBlocks, 1)),
          lanes_(std::move(lanes)) {}

    // Reads the stream to its end and feeds every lane; false when stopped.
    bool run() {
        // The first block decides: a stream that ends within it is hashed
        // here, with no thread to start (the common case of small files).
        bool atEnd = false;
        const std::size_t first = readInto(0, atEnd);
        if (atEnd) {
            if (stopRequested())
                return false;
            if (first > 0)
                for (Lane& lane : lanes_)
                    lane.error = feed(*lane.digest, ring_[0]);
            return true;
        }

        const unsigned cores =
            options_.threads ? options_.threads : std::max(1u, std::thread::hardware_concurrency());
        const std::size_t workers = std::min<std::size_t>(cores, lanes_.size());
        std::vector<std::thread> threads;
        std::exception_ptr readFailure;
        try {
            publish(0, first, false);
            for (std::size_t i = 0; i < workers; ++i)
                threads.emplace_back([this] { work(); });
            readRest();
        } catch (...) {
            readFailure = std::current_exception();
            abort();
        }
        for (std::thread& thread : threads)
            thread.join();
        if (readFailure)
            std::rethrow_exception(readFailure);
        return !aborted_;
    }

    std::vector<Lane>& lanes() { return lanes_; }
    std::uint64_t bytesRead() const { return bytesRead_; }

private:
    bool stopRequested() const {
        return options_.stop && options_.stop->load(std::memory_order_acquire);
    }

    // The digest's failure, if any; the caller records it in the lane.
    static std::exception_ptr feed(RunningDigest& digest, const Slot& slot) {
        try {
            digest.update(slot.bytes.get(), slot.size);
        } catch (...) {
            return std::current_exception();
        }
        return nullptr;
    }

    // Reads block `k` into its slot, which no digest needs any more.
    std::size_t readInto(std::uint64_t k, bool& atEnd) {
        Slot& slot = ring_[k % ring_.size()];
        if (!slot.bytes)
            slot.bytes = std::make_unique_for_overwrite<unsigned char[]>(blockSize_);
        slot.size = readBlock(stream_, slot.bytes.get(), blockSize_, atEnd);
        bytesRead_ += slot.size;
        if (slot.size > 0 && options_.afterBlock)
            options_.afterBlock(bytesRead_);
        return slot.size;
    }

    void publish(std::uint64_t k, std::size_t size, bool atEnd) {
        const std::lock_guard lock(mutex_);
        if (size > 0)
            published_ = k + 1;
        ended_ = atEnd;
        changed_.notify_all();
    }

    void abort() {
        const std::lock_guard lock(mutex_);
        aborted_ = true;
        ended_ = true;
        changed_.notify_all();
    }

    // The oldest block that a live lane still has to consume; the reader may
    // fill slots up to the ring's size beyond it.
    std::uint64_t oldestNeeded() const {
        std::uint64_t oldest = published_;
        for (const Lane& lane : lanes_)
            if (!lane.error)
                oldest = std::min(oldest, lane.next);
        return oldest;
    }

    bool anyLive() const {
        return std::any_of(lanes_.begin(), lanes_.end(),
                           [](const Lane& lane) { return !lane.error; });
    }

    void readRest() {
        for (std::uint64_t k = 1;; ++k) {
            {
                std::unique_lock lock(mutex_);
                while (k >= oldestNeeded() + ring_.size() && !stopRequested())
                    changed_.wait_for(lock, kStopPoll);
                // Nothing left to feed: every digest has failed.
                if (stopRequested() || !anyLive()) {
                    aborted_ = stopRequested();
                    ended_ = true;
                    changed_.notify_all();
                    return;
                }
            }
            bool atEnd = false;
            const std::size_t size = readInto(k, atEnd);
            publish(k, size, atEnd);
            if (atEnd)
                return;
        }
    }

    // The live lane furthest behind that has a block to consume and no
    // worker: feeding it first frees the ring for the reader soonest.
    Lane* pick() {
        Lane* best = nullptr;
        for (Lane& lane : lanes_)
            if (!lane.busy && !lane.error && lane.next < published_ &&
                (!best || lane.next < best->next))
                best = &lane;
        return best;
    }

    bool allCaughtUp() const {
        return std::all_of(lanes_.begin(), lanes_.end(), [this](const Lane& lane) {
            return lane.error || (!lane.busy && lane.next == published_);
        });
    }

    void work() {
        std::unique_lock lock(mutex_);
        for (;;) {
            if (aborted_ || stopRequested()) {
                aborted_ = true;
                ended_ = true;
                changed_.notify_all();
                return;
            }
            Lane* lane = pick();
            if (!lane) {
                if (ended_ && allCaughtUp())
                    return;
                changed_.wait_for(lock, kStopPoll);
                continue;
            }
            lane->busy = true;
            RunningDigest& digest = *lane->digest;
            const Slot& slot = ring_[lane->next % ring_.size()];
            lock.unlock();
            std::exception_ptr error = feed(digest, slot);
            lock.lock();
            lane->error = std::move(error);
            lane->busy = false;
            ++lane->next;
            changed_.notify_all();
        }
    }

    Stream& stream_;
    const OnePassOptions& options_;
    const std::size_t blockSize_;
    std::vector<Slot> ring_;       // block k lives in slot k % size
    std::uint64_t bytesRead_ = 0;  // the reading thread's

    std::mutex mutex_;
    std::condition_variable changed_;
    // Guarded by mutex_, with each lane's next, busy and error (a lane's
    // digest belongs to the worker that marked it busy).
    std::vector<Lane> lanes_;
    std::uint64_t published_ = 0;  // blocks the digests may consume
    bool ended_ = false;           // no block will follow published_
    bool aborted_ = false;         // stopped or failed: the lanes' work is void
};

OnePassOptions& jobOptions() {
    static OnePassOptions options;
    return options;
}

std::mutex& jobOptionsMutex() {
    static std::mutex mutex;
    return mutex;
}

}  // namespace

OnePassResult hashInOneRead(Stream& stream, const DigestSelection& selection,
                            const OnePassOptions& options) {
    OnePassResult result;
    const cryptolib::Functions functions = cryptolib::resolved();
    std::vector<Lane> lanes;
    for (std::size_t i = 0; i < kDigestCount; ++i) {
        if (!selection[i])
            continue;
        Lane lane;
        lane.index = i;
        try {
            lane.digest = startDigest(kDigests[i].digest, functions);
            lanes.push_back(std::move(lane));
        } catch (...) {
            // Unavailable or refused at the start: an outcome with no read.
            result.outcomes[i].done = true;
            result.outcomes[i].error = std::current_exception();
        }
    }
    if (lanes.empty())
        return result;

    Pass pass(stream, options, std::move(lanes));
    const bool complete = pass.run();
    result.bytesRead = pass.bytesRead();
    if (!complete) {
        result.stopped = true;
        for (DigestOutcome& outcome : result.outcomes)
            outcome = DigestOutcome{};
        return result;
    }
    for (Lane& lane : pass.lanes()) {
        DigestOutcome& outcome = result.outcomes[lane.index];
        outcome.done = true;
        outcome.error = lane.error;
        if (!lane.error) {
            try {
                outcome.text = lane.digest->finishHex();
            } catch (...) {
                outcome.error = std::current_exception();
            }
        }
    }
    return result;
}

OnePassOptions jobPassOptions() {
    const std::lock_guard lock(jobOptionsMutex());
    return jobOptions();
}

void setJobPassOptions(OnePassOptions options) {
    const std::lock_guard lock(jobOptionsMutex());
    jobOptions() = std::move(options);
}
