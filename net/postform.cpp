#include "net/postform.h"

#include <atomic>

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <memory>

#include "net/formbody.h"
#include "net/responsetext.h"
#include "platform/appidentity.h"

namespace {

QString statusLine(QNetworkReply& reply, int status) {
    const bool http2 = reply.attribute(QNetworkRequest::Http2WasUsedAttribute).toBool();
    const QString reason = QString::fromUtf8(
        reply.attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray());
    return QStringLiteral("%1 %2 %3")
        .arg(http2 ? QStringLiteral("HTTP/2") : QStringLiteral("HTTP/1.1"))
        .arg(status)
        .arg(reason)
        .trimmed();
}

// The errors Qt's client derives from an HTTP status that arrived: an answer
// from the server, not a failed transport (a connection that failed or broke
// off, a proxy that can't be reached, a body that can't be decompressed).
bool isHttpStatusError(QNetworkReply::NetworkError error) {
    switch (error) {
        case QNetworkReply::ContentAccessDenied:
        case QNetworkReply::ContentOperationNotPermittedError:
        case QNetworkReply::ContentNotFoundError:
        case QNetworkReply::AuthenticationRequiredError:
        case QNetworkReply::ContentConflictError:
        case QNetworkReply::ContentGoneError:
        case QNetworkReply::UnknownContentError:
        case QNetworkReply::ProxyAuthenticationRequiredError:
        case QNetworkReply::ProtocolUnknownError:
        case QNetworkReply::ProtocolInvalidOperationError:
        case QNetworkReply::InternalServerError:
        case QNetworkReply::OperationNotImplementedError:
        case QNetworkReply::ServiceUnavailableError:
        case QNetworkReply::UnknownServerError:
            return true;
        default:
            return false;
    }
}

QString userAgent() {
    const platform::AppIdentity& identity = platform::appIdentity();
    return QStringLiteral("%1/%2").arg(QString::fromStdString(identity.AppProduct),
                                       QString::fromStdString(identity.AppVersion));
}

// Delivers the program-wide abort to every call's own event loop, on the
// call's thread (a queued connection to the loop's thread).
class AbortSignal : public QObject {
    Q_OBJECT
signals:
    void abortAll();
};

AbortSignal& abortSignal() {
    static AbortSignal* signal = new AbortSignal;  // never destroyed: workers may outlive main
    return *signal;
}

std::atomic<bool> aborting{false};

}  // namespace

void abortAllPostForms() {
    aborting.store(true, std::memory_order_release);
    emit abortSignal().abortAll();
}

void allowPostFormsAgainForTests() {
    aborting.store(false, std::memory_order_release);
}

QString PostForm(const QString& url, const QStringList& fields, int timeoutMs) {
    const bool secure = url.toLower().startsWith(QStringLiteral("https://"));
    const int timeout = timeoutMs > 0 ? timeoutMs : 1;

    QNetworkRequest request{QUrl(url)};
    request.setHeader(QNetworkRequest::UserAgentHeader, userAgent());
    if (secure) {
        request.setRawHeader("Connection", "close");
        request.setHeader(QNetworkRequest::ContentTypeHeader,
                          QByteArrayLiteral("application/x-www-form-urlencoded; charset=utf-8"));
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                             QNetworkRequest::NoLessSafeRedirectPolicy);
        request.setMaximumRedirectsAllowed(5);
    } else {
        request.setHeader(QNetworkRequest::ContentTypeHeader,
                          QByteArrayLiteral("application/x-www-form-urlencoded"));
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                             QNetworkRequest::ManualRedirectPolicy);
    }
    // Our own QNAM per call; HTTP/2 would reuse nothing here and only adds
    // negotiation, so keep both transports on HTTP/1.1.
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);

    QNetworkAccessManager manager;
    manager.setAutoDeleteReplies(false);
    std::unique_ptr<QNetworkReply> reply(manager.post(request, encodeFormBody(fields)));
    // Back-pressure: Qt's network thread stops reading once this much waits
    // unread, so a fast server can't queue far more than the cap before the
    // size checks below see it.
    reply->setReadBufferSize(kMaxAnswerBytes);

    // The inactivity timer stands for the connect and read time-outs; the
    // deadline keeps a server that sends a byte now and then from holding
    // the call longer than both of them together.
    QEventLoop loop;
    QTimer idle;
    idle.setSingleShot(true);
    idle.setInterval(timeout);
    QTimer deadline;
    deadline.setSingleShot(true);
    deadline.setInterval(2 * timeout);
    QString failure;
    bool tooLarge = false;
    QByteArray body;
    // The first failure ends the call; abort() may emit the reply's signals
    // again, which then find the call over.
    const auto fail = [&](const QString& why) {
        if (!failure.isEmpty()) {
            return;
        }
        failure = why;
        reply->abort();
        // abort() from inside one of the reply's own signals does not always
        // finish the reply at once; the call is over either way.
        loop.quit();
    };
    const auto failTooLarge = [&] {
        if (failure.isEmpty()) {
            tooLarge = true;
            fail(QStringLiteral("The server's answer is larger than %1 KiB")
                     .arg(kMaxAnswerBytes / 1024));
        }
    };
    QObject::connect(&idle, &QTimer::timeout, &loop, [&] {
        fail(QStringLiteral("Timed out: no data from the server for %1 ms").arg(timeout));
    });
    QObject::connect(&deadline, &QTimer::timeout, &loop, [&] {
        fail(QStringLiteral("Timed out: no complete answer within %1 ms").arg(2 * timeout));
    });
    // Connected before the flag is read: an abort either arrives as the
    // signal or is seen in the flag.
    QObject::connect(&abortSignal(), &AbortSignal::abortAll, &loop,
                     [&] { fail(QStringLiteral("Cancelled: the program is ending")); });
    if (aborting.load(std::memory_order_acquire)) {
        fail(QStringLiteral("Cancelled: the program is ending"));
    }
    const auto progress = [&idle] { idle.start(); };
    QObject::connect(reply.get(), &QNetworkReply::downloadProgress, &loop,
                     [&](qint64 received, qint64) {
                         idle.start();
                         if (received > kMaxAnswerBytes) {
                             failTooLarge();
                         }
                     });
    QObject::connect(reply.get(), &QNetworkReply::uploadProgress, &loop, progress);
    QObject::connect(reply.get(), &QNetworkReply::redirected, &loop, progress);
    QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, &loop, [&] {
        idle.start();
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > kMaxAnswerBytes) {
            failTooLarge();
        }
    });
    // The body is taken as it comes, so that its size is known at every step
    // and a body without a length is cut off at the cap.
    QObject::connect(reply.get(), &QNetworkReply::readyRead, &loop, [&] {
        body += reply->read(kMaxAnswerBytes + 1 - body.size());
        if (body.size() > kMaxAnswerBytes) {
            failTooLarge();
        }
    });
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    idle.start();
    deadline.start();
    if (!reply->isFinished()) {
        // On the UI thread (the feedback window) the user must not act while
        // the request runs; paints and timers still go on.
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    idle.stop();
    deadline.stop();

    if (!failure.isEmpty()) {
        if (tooLarge) {
            throw PostFormAnswerTooLarge(failure.toStdString());
        }
        throw PostFormError(failure.toStdString());
    }
    const QVariant statusAttribute = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const int status = statusAttribute.isValid() ? statusAttribute.toInt() : 0;
    if (!secure && status >= 300 && status != 304) {
        throw PostFormError(statusLine(*reply, status).toStdString());
    }
    const QNetworkReply::NetworkError error = reply->error();
    if (error != QNetworkReply::NoError) {
        // The secure transport returns an error page like any other answer.
        if (!(secure && status > 0 && isHttpStatusError(error))) {
            throw PostFormError(reply->errorString().toStdString());
        }
    }
    if (status == 0) {
        throw PostFormError("No HTTP response from " + url.toStdString());
    }
    body += reply->read(kMaxAnswerBytes + 1 - body.size());
    if (body.size() > kMaxAnswerBytes) {
        throw PostFormAnswerTooLarge(QStringLiteral("The server's answer is larger than %1 KiB")
                                         .arg(kMaxAnswerBytes / 1024)
                                         .toStdString());
    }
    return responseText(body, reply->header(QNetworkRequest::ContentTypeHeader).toByteArray());
}

#include "postform.moc"
