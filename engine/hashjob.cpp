#include "engine/hashjob.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLocale>
#include <exception>
#include <filesystem>
#include <stdexcept>
#include <vector>

#include "engine/filestream.h"
#include "engine/idhash.h"
#include "engine/onepass.h"
#include "engine/opensslloader.h"
#include "platform/tickcount.h"

namespace {

// Releases the crypto library when the job's resources go out of scope; made
// before the digests and the stream, so it runs after their release.
struct CryptoLibraryRelease {
    CryptoLibraryRelease() = default;
    CryptoLibraryRelease(const CryptoLibraryRelease&) = delete;
    CryptoLibraryRelease& operator=(const CryptoLibraryRelease&) = delete;
    ~CryptoLibraryRelease() { UnLoadOpenSSLLibrary(); }
};

// The file is not the one the job started on: the digests would mix versions.
class FileChangedError : public std::runtime_error {
public:
    FileChangedError() : std::runtime_error("the file changed while it was read") {}
};

// What was read is one version of the file the path still names: neither
// changed while it was read, nor replaced by another file renamed over the
// path (a download finished that way), nor removed.
void checkStillTheFile(const FileStream& stream, const FileIdentity& atStart,
                       const std::filesystem::path& path) {
    if (stream.identity() != atStart || !stream.isNamedBy(path)) {
        throw FileChangedError();
    }
}

// How long abandon() waits for a worker that is stuck outside our reach (a
// read that the OS does not return from); the process then ends without it.
constexpr int kAbandonWaitMs = 3000;

}  // namespace

QString formatElapsedSeconds(std::uint32_t milliseconds) {
    // ASCII digits whatever script the locale writes numbers in; only the
    // decimal separator is the locale's. The C locale does not group.
    QString text = QLocale::c().toString(milliseconds / 1000.0, 'f', 3);
    return text.replace(QLatin1Char('.'), QLocale().decimalPoint());
}

TCalculate::TCalculate(HashJobView* view, std::shared_ptr<const HashSwitches> switches,
                       std::filesystem::path path)
    : HangiDosya(std::move(path)), view_(view), switches_(std::move(switches)) {
    connect(this, &QThread::finished, this, &QObject::deleteLater);
    start();
}

void TCalculate::abandon() {
    view_ = nullptr;
    abandoned_.store(true, std::memory_order_release);
    {
        std::lock_guard lock(streamMutex_);
        if (stream_) {
            stream_->abortReads();
        }
    }
    // The worker may be blocked on a step posted to this object: deliver those
    // (they find no view and return) until the worker has ended.
    const QDeadlineTimer deadline(kAbandonWaitMs);
    while (!wait(QDeadlineTimer(10))) {
        QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
        if (deadline.hasExpired()) {
            break;
        }
    }
}

void TCalculate::run() {
    CalculateNow();
}

template <typename Fn>
void TCalculate::step(Fn&& fn) {
    if (abandoned_.load(std::memory_order_acquire)) {
        return;
    }
    QMetaObject::invokeMethod(
        this,
        [this, &fn] {
            if (view_) {
                fn(*view_);
            }
        },
        Qt::BlockingQueuedConnection);
}

namespace {

// The field's text for a digest's outcome. SHA-256 and SHA-512 have no
// built-in code to stand in when the library lacks them or its policy
// refuses them: the field says so and the job goes on. Any other failure
// ends the job in this turn.
QString outcomeText(const DigestOutcome& outcome) {
    if (!outcome.error) {
        return QString::fromStdString(outcome.text);
    }
    try {
        std::rethrow_exception(outcome.error);
    } catch (const DigestUnavailable& missing) {
        return QString::fromLatin1(missing.what());
    } catch (const DigestRefused& refused) {
        return QString::fromLatin1(refused.what());
    }
}

}  // namespace

QString TCalculate::hashTurn(Digest digest, FileStream& stream, const FileIdentity& atStart) {
    // A digest switched on after the shared read began reads the whole file
    // on its own, and counts only if the file is still the version the job
    // started on.
    DigestSelection only{};
    only[digestIndex(digest)] = true;
    OnePassOptions options = jobPassOptions();
    options.stop = &abandoned_;
    stream.seek(0);
    const OnePassResult pass = hashInOneRead(stream, only, options);
    checkStillTheFile(stream, atStart, HangiDosya);
    return outcomeText(pass.outcomes[digestIndex(digest)]);
}

void TCalculate::CalculateNow() {
    step([](HashJobView& view) { view.hashJobStarted(); });

    const std::uint32_t startTick = platform::tickCountMs();
    QString failure;
    std::vector<Digest> shown;
    try {
        const CryptoLibraryRelease cryptoRelease;
        // The library's outcome is not tested here: it shows in the
        // availability tests of the SHA-256 and SHA-512 turns.
        LoadOpenSSLLibrary();

        FileStream stream(HangiDosya);
        {
            std::lock_guard lock(streamMutex_);
            stream_ = &stream;
            if (abandoned_.load(std::memory_order_acquire)) {
                stream.abortReads();
            }
        }
        struct StreamUnregister {
            TCalculate& job;
            ~StreamUnregister() {
                std::lock_guard lock(job.streamMutex_);
                job.stream_ = nullptr;
            }
        } unregister{*this};

        // The read is checked against this; a change fails the job.
        const FileIdentity atStart = stream.identity();

        // One read feeds every digest switched on now, on as many threads as
        // there are cores; the results are shown turn by turn once it ends.
        DigestSelection selection{};
        for (const DigestFacts& facts : kDigests) {
            selection[digestIndex(facts.digest)] = switches_->enabled(facts.digest);
        }
        OnePassOptions options = jobPassOptions();
        options.stop = &abandoned_;
        const OnePassResult pass = hashInOneRead(stream, selection, options);
        if (!pass.stopped) {
            checkStillTheFile(stream, atStart, HangiDosya);
        }

        for (const DigestFacts& facts : kDigests) {
            const Digest digest = facts.digest;
            if (abandoned_.load(std::memory_order_acquire)) {
                break;
            }
            // Read now, not at the start: a change made while the job runs
            // counts for the turns not reached yet. A digest switched on
            // during the read was not in it and reads the file itself.
            if (!switches_->enabled(digest)) {
                continue;
            }
            const DigestOutcome& outcome = pass.outcomes[digestIndex(digest)];
            const QString temp =
                outcome.done ? outcomeText(outcome) : hashTurn(digest, stream, atStart);
            step([digest, &temp](HashJobView& view) { view.hashJobResult(digest, temp); });
            shown.push_back(digest);
        }
        // Once more at the end: the path may have been taken over while the
        // results were shown, and they would stand under its new file.
        if (!stream.isNamedBy(HangiDosya)) {
            throw FileChangedError();
        }
    } catch (const FileChangedError& error) {
        failure = QString::fromLatin1(error.what());
        // The results shown so far are of a version the file no longer has:
        // none of them may stay as if it were the file's digest.
        step([&shown](HashJobView& view) {
            for (const Digest digest : shown) {
                view.hashJobResult(digest, QString());
            }
        });
    } catch (const std::exception& error) {
        failure = QString::fromUtf8(error.what());
        if (failure.isEmpty()) {
            failure = QStringLiteral("unknown failure");
        }
    } catch (...) {
        failure = QStringLiteral("unknown failure");
    }

    // Unsigned difference: right across a wrap of the tick counter.
    const std::uint32_t elapsedMs = platform::tickCountMs() - startTick;
    const QString statusText = failure.isEmpty()
                                   ? QStringLiteral("Elapsed time: ") +
                                         formatElapsedSeconds(elapsedMs) + QStringLiteral(" sec")
                                   : QStringLiteral("Error: ") + failure;
    step([&statusText](HashJobView& view) { view.hashJobFinished(statusText); });
}
