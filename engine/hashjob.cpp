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
                       const QString& fileName, std::filesystem::path path)
    : HangiDosya(fileName),
      HangiDosyaPath(std::move(path)),
      view_(view),
      switches_(std::move(switches)) {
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

QString TCalculate::hashTurn(Digest digest, FileStream& stream, const FileIdentity& atStart) {
    // Every digest reads the whole file, each from its first byte, and counts
    // only if the file is still the version the job started on.
    const std::unique_ptr<TIdHash> hash = makeIdHash(digest);
    stream.seek(0);
    try {
        const std::string text = hash->HashStreamAsHex(stream);
        if (stream.identity() != atStart) {
            throw FileChangedError();
        }
        return QString::fromStdString(text);
    } catch (const DigestUnavailable& missing) {
        // SHA-256 and SHA-512 have no built-in code to stand in when the
        // library lacks them or its policy refuses them: the field says so
        // and the job goes on. Both come before any byte is read.
        return QString::fromLatin1(missing.what());
    } catch (const DigestRefused& refused) {
        return QString::fromLatin1(refused.what());
    }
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

        FileStream stream(HangiDosyaPath);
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

        // Each pass is checked against this; a change fails the job.
        const FileIdentity atStart = stream.identity();
        for (const DigestFacts& facts : kDigests) {
            const Digest digest = facts.digest;
            if (abandoned_.load(std::memory_order_acquire)) {
                break;
            }
            // Read now, not at the start: a change made while the job runs
            // counts for the digests not reached yet.
            if (!switches_->enabled(digest)) {
                continue;
            }
            const QString temp = hashTurn(digest, stream, atStart);
            step([digest, &temp](HashJobView& view) { view.hashJobResult(digest, temp); });
            shown.push_back(digest);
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
