/*
 * Declares a Qt Test class that exercises the feedback window against a server it owns, collecting
 * messages and beeps in members shared by its tests. The private slots are called by name, and
 * each _data slot supplies the rows for its test.
 */
#pragma once

#include <QList>
#include <QObject>
#include <memory>

#include "ui/messagebox.h"

/* This is enough for the unique_ptr member as long as the destructor is defined where the server
   type is complete. */
class TestWebServer;

class FeedbackFormTest : public QObject {
    Q_OBJECT

public:
    FeedbackFormTest();
    ~FeedbackFormTest() override;

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void opens_emptyWithCaptionAndLayout();
    void choiceClicks_showAndMoveTheChoice_data();
    void choiceClicks_showAndMoveTheChoice();
    void memo_keepsAtMostTenThousandCharacters();

    void send_postsFieldsFromTheWindow_data();
    void send_postsFieldsFromTheWindow();
    void sendAccepted_tellsSuccessAndCloses();
    void sendRejected_tellsFailureAndKeepsEverything_data();
    void sendRejected_tellsFailureAndKeepsEverything();
    void blankMemo_beepsAndSendsNothing_data();
    void blankMemo_beepsAndSendsNothing();
    void invalidEmail_complainsAndSendsNothing();
    void whileSending_busyCursorAndNoSecondSend();

    void escape_closesFromEachControl_data();
    void escape_closesFromEachControl();
    void closeBox_freesAndNextOpeningIsFresh();

private:
    std::unique_ptr<TestWebServer> server_;
    QList<MessageRequest> messages_;
    int beeps_ = 0;
};
