// The hash job: one worker thread per file taken. It reads the file once and
// feeds every enabled digest from that one read, the digests in parallel on
// as many threads as there are cores; it hands every change of the window to
// the UI thread as a step that runs while the worker waits.
#pragma once

#include <QString>
#include <QThread>
#include <array>
#include <atomic>
#include <filesystem>
#include <memory>
#include <mutex>

#include "engine/digest.h"

class FileStream;
struct FileIdentity;

// Which digests run; the job takes them in the order of kDigests. The Settings menu keeps these in
// step with its check marks on the UI thread; the worker reads each one when it reaches its turn.
// Relaxed order is enough: each flag is independent and carries no data.
class HashSwitches {
public:
    HashSwitches() {
        for (auto& flag : enabled_) {
            flag.store(true, std::memory_order_relaxed);
        }
    }
    bool enabled(Digest digest) const {
        return enabled_[digestIndex(digest)].load(std::memory_order_relaxed);
    }
    void setEnabled(Digest digest, bool on) {
        enabled_[digestIndex(digest)].store(on, std::memory_order_relaxed);
    }

private:
    std::array<std::atomic<bool>, kDigestCount> enabled_;
};

// What the job needs of the window. Every call runs on the UI thread while
// the worker waits.
class HashJobView {
public:
    // Start step: the busy indicators.
    virtual void hashJobStarted() = 0;
    // Result step: `text` goes into the digest's field. An empty text clears a
    // field shown earlier (its digest is of a version the file no longer has).
    virtual void hashJobResult(Digest digest, const QString& text) = 0;
    // Finish step: back to idle; `statusText` is "Elapsed time: 1.234 sec",
    // or "Error: <reason>" after a job that failed.
    virtual void hashJobFinished(const QString& statusText) = 0;

protected:
    ~HashJobView() = default;
};

// The elapsed milliseconds as seconds with three decimals in ASCII digits,
// the locale's decimal separator and no grouping ("1.234", "1,234").
QString formatElapsedSeconds(std::uint32_t milliseconds);

class TCalculate final : public QThread {
    Q_OBJECT

public:
    // Starts at once and deletes itself when done. Must be made on the UI
    // thread; `view` must stay valid until abandon() or the finish step.
    // `path` is the file as the system names it, which is what is opened (a
    // name that is not valid UTF-8 has no faithful text).
    TCalculate(HashJobView* view, std::shared_ptr<const HashSwitches> switches,
               std::filesystem::path path);

    // The file to hash, as the window took it.
    const std::filesystem::path HangiDosya;

    // UI thread only. Tells the job that its window is going away: no step
    // runs any more, a digest in progress ends at once, and this returns once
    // the worker has released everything (it runs the steps the worker is
    // waiting for without calling the view, so it can't deadlock).
    void abandon();

protected:
    // Execute: the thread's body.
    void run() override;

private:
    void CalculateNow();
    QString hashTurn(Digest digest, FileStream& stream, const FileIdentity& atStart);
    template <typename Fn>
    void step(Fn&& fn);

    HashJobView* view_;  // UI thread only
    const std::shared_ptr<const HashSwitches> switches_;
    std::atomic<bool> abandoned_{false};
    std::mutex streamMutex_;
    FileStream* stream_ = nullptr;  // guarded by streamMutex_
};
