// Sending form fields to the maker's web server, and reading its answers.
#pragma once

#include <QString>
#include <QStringList>
#include <stdexcept>

// A request that could not be completed; what() is the client's description
// of the failure (or, on the plain transport, the response's status line).
class PostFormError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// POSTs `fields` ("name=value" lines, in order) to `url` and returns the
// response body. "https://" addresses (scheme in any case) use the secure
// transport, everything else the plain one. Blocks the calling thread (any
// thread) on a local event loop until the answer is in, the time-out passes,
// or a hard deadline of twice the time-out. Throws PostFormError.
QString PostForm(const QString& url, const QStringList& fields, int timeoutMs);

// Ends every PostForm call under way on any thread (each throws
// PostFormError) and makes later calls throw at once. Called as the program
// ends, so that a worker waiting on a slow server lets go promptly.
void abortAllPostForms();
// Lets calls run again after abortAllPostForms(); for tests only.
void allowPostFormsAgainForTests();

// The value of one response line "<tag>value</tag>" (tag in lower case in the
// line, `tag` lowered here); empty when the line has another form.
QString TagValue(const QString& line, const QString& tag);
