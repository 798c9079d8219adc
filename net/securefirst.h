// The secure-first rule that every request to the maker's server follows:
// the HTTPS form of the address first and, only when that attempt got no
// answer at all, the plain-HTTP form once with the same fields.
#pragma once

#include <QString>
#include <QStringList>
#include <exception>
#include <optional>

// Whether a failed "https://" attempt may be repeated over "http://". Only
// when no answer arrived at all (no connection, a TLS failure, a time-out);
// an answer of any kind is final, since the plain request could be answered
// by anyone on the way.
bool mayRetryOverPlainHttp(const std::exception& secureError);

// What the attempts gave; each caller makes its own notes of the failures.
struct SecureFirstAnswer {
    // The body of the answer that arrived; empty when none did.
    QString body;
    // The HTTPS attempt's error message, when that attempt raised.
    std::optional<QString> secureError;
    // The plain attempt's error message, when it was made and raised.
    std::optional<QString> plainError;
    // The body came over plain HTTP, after the HTTPS attempt failed.
    bool answeredOverPlainHttp = false;
};

// PostForm to "https://" + `address` (host and path, no scheme), then, where
// mayRetryOverPlainHttp allows it, to "http://" + `address`. Raises only what
// is not a std::exception; a PostForm failure is reported in the result.
SecureFirstAnswer postSecureFirst(const QString& address, const QStringList& fields, int timeoutMs);
