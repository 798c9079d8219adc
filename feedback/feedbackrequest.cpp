/*
 * Turns the user's input into "name=value" fields, posts them and reduces the reply to delivered
 * or not. submitFeedback chains the posting and the judging; feedbackFields prepares its input
 * beforehand.
 */
#include "feedback/feedbackrequest.h"

#include "net/securefirst.h"
#include "platform/appidentity.h"
#include "platform/webaddresses.h"

// Narrows a half-open range from both ends: " a\r\n" ends with first 1 and last 2, giving "a". For
// blank text the two meet and the result is empty.
QString trimControlChars(const QString& text) {
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text.at(first).unicode() <= 32) {
        ++first;
    }
    while (last > first && text.at(last - 1).unicode() <= 32) {
        --last;
    }
    return text.mid(first, last - first);
}

QString feedbackText(FeedbackChoice choice, const QString& memoText) {
    QString text;
    if (choice == FeedbackChoice::Like) {
        text = QStringLiteral("I like it!\r");
    } else if (choice == FeedbackChoice::Dislike) {
        text = QStringLiteral("I dislike it!\r");
    }
    return text + trimControlChars(memoText);
}

QStringList feedbackFields(FeedbackChoice choice, const QString& memoText,
                           const QString& emailText) {
    const platform::AppIdentity& id = platform::appIdentity();
    QStringList fields{
        QStringLiteral("cmd=feedback"),
        QStringLiteral("appname=") + QString::fromStdString(id.AppTitle),
        QStringLiteral("version=") + QString::fromStdString(id.AppVersion),
        QStringLiteral("feedback=") + feedbackText(choice, memoText),
    };
    // Trimming an already trimmed address changes nothing, so callers may pass either form.
    const QString email = trimControlChars(emailText);
    if (!email.isEmpty()) {
        fields << QStringLiteral("email=") + email;
    }
    return fields;
}

QString postFeedback(const QStringList& fields, int timeoutMs) {
    // A failed secure attempt that got no answer falls back to plain HTTP,
    // which then sends the text and e-mail in clear.
    return postSecureFirst(QString::fromStdString(platform::webAddresses().feedbackAddress()),
                           fields, timeoutMs)
        .body;
}

// "OK\r\n" passes, "ok" does not, and neither does the empty body of an unanswered request.
bool isFeedbackAccepted(const QString& body) {
    return trimControlChars(body) == QLatin1String("OK");
}

// Because no exception leaves here, BitBtn1Click goes on to clear sending_ after a failed request.
bool submitFeedback(const QStringList& fields, int timeoutMs) {
    try {
        return isFeedbackAccepted(postFeedback(fields, timeoutMs));
    } catch (...) {
        // Whatever went wrong, the user is told the feedback did not arrive.
        return false;
    }
}
