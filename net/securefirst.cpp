/*
 * Turns the exceptions of up to two PostForm calls into text in one result, so callers tell the
 * outcomes apart by which error fields are set.
 */
#include "net/securefirst.h"

#include "net/postform.h"

bool mayRetryOverPlainHttp(const std::exception& secureError) {
    // The cast tests the object's dynamic type, so the exact class is still found though the
    // caller caught it as std::exception.
    return dynamic_cast<const PostFormAnswerTooLarge*>(&secureError) == nullptr;
}

SecureFirstAnswer postSecureFirst(const QString& address, const QStringList& fields,
                                  int timeoutMs) {
    SecureFirstAnswer answer;
    try {
        answer.body = PostForm(QStringLiteral("https://") + address, fields, timeoutMs);
        return answer;
    } catch (const std::exception& secureError) {
        answer.secureError = QString::fromUtf8(secureError.what());
        if (!mayRetryOverPlainHttp(secureError)) {
            return answer;
        }
    }
    try {
        answer.body = PostForm(QStringLiteral("http://") + address, fields, timeoutMs);
        answer.answeredOverPlainHttp = true;
    } catch (const std::exception& plainError) {
        answer.plainError = QString::fromUtf8(plainError.what());
    }
    return answer;
}
