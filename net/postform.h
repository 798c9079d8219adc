// Sending form fields to the maker's web server by HTTP POST.
#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <stdexcept>

// The largest answer body PostForm takes, after decompression. Real answers
// are a few lines; anything near this is a broken or hostile server, and
// keeping it would let the server fill memory and hold the caller (the
// feedback window waits on the UI thread). A longer body, or a Content-Length
// that announces one, ends the request at once with an error.
inline constexpr qint64 kMaxAnswerBytes = 256 * 1024;

// A request that could not be completed; what() is the client's description
// of the failure (or, on the plain transport, the response's status line).
class PostFormError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The server did answer, but with a body longer than kMaxAnswerBytes. On the
// secure transport this is an answer from the server itself, so the
// secure-first rule does not repeat the request over plain HTTP.
class PostFormAnswerTooLarge : public PostFormError {
public:
    using PostFormError::PostFormError;
};

// POSTs `fields` ("name=value" lines, in order) to `url` and returns the
// response body. "https://" addresses (scheme in any case) use the secure
// transport, everything else the plain one. On the secure transport every
// HTTP status that arrives returns its body; the plain one raises on 300 and
// above. Blocks the calling thread (any thread) on a local event loop until
// the answer is in, the time-out passes, or a hard deadline of twice the
// time-out. Throws PostFormError, PostFormAnswerTooLarge past the size cap.
QString PostForm(const QString& url, const QStringList& fields, int timeoutMs);

// Ends every PostForm call under way on any thread (each throws
// PostFormError) and makes later calls throw at once. Called as the program
// ends, so that a worker waiting on a slow server lets go promptly.
void abortAllPostForms();
// Lets calls run again after abortAllPostForms(); for tests only.
void allowPostFormsAgainForTests();
