// What the feedback window sends and how it judges the answer, apart from the
// window so that tests can drive the exchange directly.
#pragma once

#include <QString>
#include <QStringList>

enum class FeedbackChoice { None, Like, Dislike };

// The product's time-out for each of the two attempts.
constexpr int kFeedbackTimeoutMs = 3000;

// `text` without the characters of code 32 or less at either end (blanks,
// tabs, line breaks and other control characters); inner ones stay.
QString trimControlChars(const QString& text);

// The choice text and one carriage return when a choice is made, then the
// memo trimmed.
QString feedbackText(FeedbackChoice choice, const QString& memoText);

// The form fields in the server's order; "email=" only when the trimmed
// e-mail text is not empty. Identity values come from appIdentity().
QStringList feedbackFields(FeedbackChoice choice, const QString& memoText,
                           const QString& emailText);

// The fields to the feedback address by the secure-first rule
// (net/securefirst.h): the body of the answer that arrived, empty when none
// did.
QString postFeedback(const QStringList& fields, int timeoutMs);

// The server took the feedback: the body trims to exactly "OK".
bool isFeedbackAccepted(const QString& body);

// postFeedback judged by isFeedbackAccepted; any error counts as failure.
bool submitFeedback(const QStringList& fields, int timeoutMs);
