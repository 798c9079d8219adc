/*
 * Declares a Qt Test class in which most tests are data-driven: Qt runs the _data slot first, then
 * the slot of the same name once for each row.
 */
#pragma once

#include <QObject>
#include <memory>

class TestWebServer;

class FeedbackRequestTest : public QObject {
    Q_OBJECT

public:
    FeedbackRequestTest();
    /* TestWebServer is only forward-declared here, and unique_ptr needs the complete type to
       delete it, so the destructor can't be defined in this header. */
    ~FeedbackRequestTest() override;

private slots:
    void initTestCase();
    void init();

    void trimControlChars_data();
    void trimControlChars();
    void feedbackText_data();
    void feedbackText();
    void acceptedOnlyForTrimmedOK_data();
    void acceptedOnlyForTrimmedOK();

    void submit_judgesTheAnswerThatArrived_data();
    void submit_judgesTheAnswerThatArrived();
    void submit_failedSecureAttemptFallsBackToPlain_data();
    void submit_failedSecureAttemptFallsBackToPlain();
    void submit_endlessSecureAnswer_failsWithoutPlainAttempt_data();
    void submit_endlessSecureAnswer_failsWithoutPlainAttempt();
    void submit_secureHandshakeRefused_fallsBackToPlain();
    void submit_nothingListening_fails();

private:
    std::unique_ptr<TestWebServer> server_;
};
