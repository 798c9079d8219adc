// The feedback window driven like a user would, against the local stand-in
// server.
#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <memory>

#include "feedback/choicepanel.h"
#include "feedback/feedbackform.h"
#include "feedback/limitedmemo.h"
#include "platform/appidentity.h"
#include "platform/webaddresses.h"
#include "tests/feedback/testtypes.h"
#include "tests/fixtures/testwebserver.h"
#include "ui/appcursor.h"
#include "ui/beep.h"
#include "ui/messagebox.h"

// Builds a real feedback window for the tests, plays mouse, keyboard, clipboard and drop input
// into it, and compares the outcome with what the window shows, what the server received and which
// messages and beeps were raised. Message boxes and beeps are replaced once, in initTestCase, by
// handlers that record into members, so nothing blocks and the tests read the records afterwards.
// init clears the records and the server before a test or data row, and cleanup deletes windows
// left behind. A test that sends must set the server's answer before it clicks the button. Sending
// finishes inside the click, while the window frees itself later through the event loop, so its
// end is awaited through a QPointer.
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
    void memoAtLimit_keepsCharactersWhole_data();
    void memoAtLimit_keepsCharactersWhole();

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
    // Created once in initTestCase and shared by the tests; init resets it, so requests and
    // answers of one data row don't leak into the next.
    std::unique_ptr<TestWebServer> server_;
    // Filled by the handler that stands in for message boxes, in the order shown. An empty list
    // during a send also tells that the outcome has not been reported yet.
    QList<MessageRequest> messages_;
    int beeps_ = 0;
};

using Fields = QList<QPair<QString, QString>>;

namespace {

const QString kPath = QStringLiteral("/php/feedback.php");
// The paragraphs are parted by two bare CR characters, not LF or CR LF, and the tests compare the
// text exactly.
const QString kSuccessText = QStringLiteral("Your feedback is received.\r\rThank you!");
const QString kFailureText = QStringLiteral(
    "Something went wrong. Your feedback could not be delivered.\r\rPlease try again later.");

// Looks a child up by object name and type at once, at any depth below the form. The result is
// null when either doesn't match, and the three helpers below pass that on unchecked, so renaming
// a control in the window means changing the names here.
template <class T>
T* control(QWidget* form, const char* name) {
    return form->findChild<T*>(QLatin1String(name));
}

LimitedMemo* memoOf(QWidget* form) {
    return control<LimitedMemo>(form, "Memo1");
}
QLineEdit* emailOf(QWidget* form) {
    return control<QLineEdit>(form, "Edit1");
}
QPushButton* sendOf(QWidget* form) {
    return control<QPushButton>(form, "BitBtn1");
}

// Clicks a choice panel or picture by name, as a user would.
void clickChoice(QWidget* form, const QString& name) {
    QWidget* target = form->findChild<QWidget*>(name);
    // A failed check in a helper marks the test as failed but returns only from the helper; the
    // calling test runs on.
    QVERIFY2(target, qPrintable(name));
    // A panel is hit three quarters across, well to the right of its picture, so that the panel
    // itself gets the click. With a width of 256 that is x = 192, while the pictures start left of
    // x = 10 and are 32 wide. A picture is hit in its middle.
    const QPoint where = qobject_cast<ChoicePanel*>(target)
                             ? QPoint(target->width() * 3 / 4, target->height() / 2)
                             : target->rect().center();
    QTest::mouseClick(target, Qt::LeftButton, {}, where);
}

// The first and last few characters of a long text, and its length.
QString ends(const QString& text) {
    // Ten thousand times "a" becomes "aaaa...aaaa (10000)". The length counts UTF-16 units, as the
    // memo's limit does.
    return text.left(4) + QStringLiteral("...") + text.right(4) +
           QStringLiteral(" (%1)").arg(text.size());
}

// Checks one panel's look against its logical state: a chosen panel is sunken and in highlight
// colours, any other is raised and in button colours.
void verifyPanelShows(QWidget* form, const char* name, bool chosen) {
    auto* panel = control<ChoicePanel>(form, name);
    QVERIFY(panel);
    // The expected colours come from the application's palette for this widget's class instead of
    // fixed values, so the check holds under any system theme.
    const QPalette app = QApplication::palette(panel);
    QCOMPARE(panel->palette().color(QPalette::Window),
             app.color(chosen ? QPalette::Highlight : QPalette::Button));
    QCOMPARE(panel->palette().color(QPalette::WindowText),
             app.color(chosen ? QPalette::HighlightedText : QPalette::WindowText));
    QCOMPARE(panel->frameShadow(), chosen ? QFrame::Sunken : QFrame::Raised);
    QCOMPARE(panel->isShownChosen(), chosen);
}

}  // namespace

FeedbackFormTest::FeedbackFormTest() = default;
FeedbackFormTest::~FeedbackFormTest() = default;

// Runs once before all tests. The identity set here reappears in expected values: "Summer" in the
// window title, "Acme - Summer" and "5.7" in the posted fields, so they have to change together.
void FeedbackFormTest::initTestCase() {
    server_ = std::make_unique<TestWebServer>();
    platform::setAppIdentity({"Acme", "Summer", "Acme - Summer", "5.7"});
    // Answers each message with OK at once. A real box would wait for a user and hang the test
    // inside the send.
    setMessageHandlerForTests([this](const MessageRequest& request) {
        messages_ << request;
        return QMessageBox::Ok;
    });
    setBeepHandlerForTests([this] { ++beeps_; });
}

// Qt Test calls this before each test function and again before each data row, so the counts
// checked in a test start from zero.
void FeedbackFormTest::init() {
    server_->reset();
    // Points the program's web addresses at the local server before a window is opened, so the
    // sends of a test go there.
    platform::webAddresses().setHost(server_->hostAndPort().toStdString());
    messages_.clear();
    beeps_ = 0;
}

// Runs even after a failed check, which leaves a test early with its window still open. Without
// this the leftover window could take the focus from the next test's window.
void FeedbackFormTest::cleanup() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (qobject_cast<TFeedbackForm*>(w)) {
            delete w;
        }
    }
    // The cursor is application-wide, so a test that ended in the middle of a send would otherwise
    // hand its busy cursor to the next one.
    setAppCursor(Qt::ArrowCursor);
}

// Opens a window the way the main window does, without blocking the test.
static QPointer<TFeedbackForm> openForm() {
    // The window has no parent and deletes itself on closing, so callers get a QPointer, which
    // turns null at that moment, and must not delete the window themselves.
    auto* form = new TFeedbackForm;
    form->show();
    // Focus checks need an active window. A failure is only warned about, so tests that don't
    // depend on focus can still pass on a desktop that withholds activation.
    if (!QTest::qWaitForWindowActive(form)) {
        qWarning("feedback window not active");
    }
    return form;
}

void FeedbackFormTest::opens_emptyWithCaptionAndLayout() {
    QPointer<TFeedbackForm> form = openForm();
    QCOMPARE(form->windowTitle(), QStringLiteral("Summer feedback"));
    QCOMPARE(form->size(), QSize(525, 326));
    // Equal minimum and maximum sizes mean that the user can't resize the window, which is what
    // lets the strips below be checked as exact rectangles.
    QCOMPARE(form->minimumSize(), form->maximumSize());
    QVERIFY(form->testAttribute(Qt::WA_DeleteOnClose));

    struct Expected {
        const char* name;
        QString text;
        int pixelSize;
        bool bold;
    };
    const Expected texts[] = {
        {"Panel4", "I like it!", 16, false},
        {"Panel5", "I dislike it!", 16, false},
        {"Label1", "We would really appreciate your feedback.", 16, false},
        {"Label2", "What did you like or dislike?", 13, true},
        {"Label3", "Include my e-mail:", 13, false},
        {"Memo1", "", 13, false},
        {"Edit1", "", 13, false},
        {"BitBtn1", "Send", 16, false},
    };
    for (const Expected& e : texts) {
        // Asking for a plain QWidget finds the control by name whatever its kind; the casts below
        // then pick the getter for its text. A kind not handled there leaves the text empty and
        // fails against any non-empty expectation.
        QWidget* w = control<QWidget>(form, e.name);
        QVERIFY2(w, e.name);
        QString text;
        if (auto* panel = qobject_cast<ChoicePanel*>(w)) {
            text = panel->caption();
        } else if (auto* label = qobject_cast<QLabel*>(w)) {
            text = label->text();
        } else if (auto* memo = qobject_cast<QPlainTextEdit*>(w)) {
            text = memo->toPlainText();
        } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            text = edit->text();
        } else if (auto* button = qobject_cast<QPushButton*>(w)) {
            text = button->text();
        }
        QCOMPARE(text, e.text);
        QCOMPARE(w->font().pixelSize(), e.pixelSize);
        QCOMPARE(w->font().bold(), e.bold);
    }
    // The form's own font differs from that of every control in the table, so a control that
    // merely inherited it would fail above.
    QCOMPARE(form->font().pixelSize(), 11);
    QCOMPARE(emailOf(form)->maxLength(), 100);
    QVERIFY(!sendOf(form)->icon().isNull());
    verifyPanelShows(form, "Panel4", false);
    verifyPanelShows(form, "Panel5", false);
    QCOMPARE(form->shownChoice(), FeedbackChoice::None);

    // Strips: choices along the top, e-mail row above the button row.
    const QRect top = control<QWidget>(form, "Panel3")->geometry();
    QCOMPARE(top, QRect(0, 0, 525, 46));
    const QRect like = control<QWidget>(form, "Panel4")->geometry();
    const QRect dislike = control<QWidget>(form, "Panel5")->geometry();
    // The right panel has a fixed width of 256 and the left one fills the rest: 525 - 256 = 269,
    // so they meet at x = 269 without gap or overlap.
    QCOMPARE(dislike, QRect(525 - 256, 0, 256, 46));
    QCOMPARE(like, QRect(0, 0, 525 - 256, 46));
    for (const char* name : {"Image1", "Image2"}) {
        const QRect picture = control<QWidget>(form, name)->geometry();
        QCOMPARE(picture.size(), QSize(32, 32));
        QVERIFY(picture.left() < 10);
    }
    const QRect bottom = control<QWidget>(form, "Panel2")->geometry();
    // The strips stack up from the bottom edge: the button row starts at 326 - 39 = 287, and the
    // e-mail row right above it at 287 - 30 = 257.
    QCOMPARE(bottom, QRect(0, 326 - 39, 525, 39));
    const QRect emailRow = control<QWidget>(form, "Panel1")->geometry();
    QCOMPARE(emailRow, QRect(0, bottom.top() - 30, 525, 30));
    auto* emailLabel = control<QLabel>(form, "Label3");
    // 107 is a lower bound, not the exact width. Where the system's font is wider, the label has
    // to grow so that its text isn't cut off.
    QVERIFY(emailLabel->width() >= 107);
    QVERIFY(emailLabel->width() >= emailLabel->fontMetrics().horizontalAdvance(emailLabel->text()));
    const QRect button = sendOf(form)->geometry();
    QCOMPARE(button.size(), QSize(172, 33));
    QVERIFY(button.right() > 525 - 20);
    QVERIFY(memoOf(form)->hasFocus());
}

void FeedbackFormTest::choiceClicks_showAndMoveTheChoice_data() {
    QTest::addColumn<QStringList>("clicks");
    QTest::addColumn<FeedbackChoice>("choice");

    QTest::newRow("none") << QStringList{} << FeedbackChoice::None;
    QTest::newRow("like panel") << QStringList{"Panel4"} << FeedbackChoice::Like;
    QTest::newRow("like picture") << QStringList{"Image1"} << FeedbackChoice::Like;
    QTest::newRow("dislike panel") << QStringList{"Panel5"} << FeedbackChoice::Dislike;
    QTest::newRow("dislike picture") << QStringList{"Image2"} << FeedbackChoice::Dislike;
    // A click on the choice already made must not take it back; the choice isn't a toggle.
    QTest::newRow("like again stays")
        << QStringList{"Panel4", "Image1", "Panel4"} << FeedbackChoice::Like;
    QTest::newRow("moved to dislike") << QStringList{"Image1", "Panel5"} << FeedbackChoice::Dislike;
    QTest::newRow("moved back to like")
        << QStringList{"Panel5", "Image2", "Panel4"} << FeedbackChoice::Like;
}

void FeedbackFormTest::choiceClicks_showAndMoveTheChoice() {
    QFETCH(QStringList, clicks);
    QFETCH(FeedbackChoice, choice);
    QPointer<TFeedbackForm> form = openForm();
    for (const QString& name : clicks) {
        clickChoice(form, name);
    }
    QCOMPARE(form->shownChoice(), choice);
    verifyPanelShows(form, "Panel4", choice == FeedbackChoice::Like);
    verifyPanelShows(form, "Panel5", choice == FeedbackChoice::Dislike);
}

void FeedbackFormTest::memo_keepsAtMostTenThousandCharacters() {
    QPointer<TFeedbackForm> form = openForm();
    LimitedMemo* memo = memoOf(form);
    QCOMPARE(memo->maxLength(), 10000);

    // Setting text from code is limited like typing is: of 10001 characters the last one goes.
    memo->setPlainText(QString(10001, QLatin1Char('a')));
    QCOMPARE(memo->text().size(), 10000);

    // Typing into a full memo changes nothing.
    memo->moveCursor(QTextCursor::End);
    QTest::keyClicks(memo, "xyz");
    QCOMPARE(memo->text(), QString(10000, QLatin1Char('a')));

    // A paste is cut at its own end; the text before stays.
    memo->setPlainText(QString(9990, QLatin1Char('a')));
    memo->moveCursor(QTextCursor::Start);
    memo->insertPlainText(QStringLiteral("0123456789ABCDEF"));
    QCOMPARE(memo->text(), QStringLiteral("0123456789") + QString(9990, QLatin1Char('a')));

    // A line break counts as CR LF, two characters.
    memo->setPlainText(QString(9998, QLatin1Char('a')));
    memo->moveCursor(QTextCursor::End);
    memo->insertPlainText(QStringLiteral("\nb"));
    QCOMPARE(memo->text(), QString(9998, QLatin1Char('a')) + QStringLiteral("\r\n"));
}

void FeedbackFormTest::memoAtLimit_keepsCharactersWhole_data() {
    QTest::addColumn<QString>("how");  // "type", "paste" at the end, "drop" at the start
    QTest::addColumn<int>("room");     // characters left below the limit
    QTest::addColumn<QString>("added");
    QTest::addColumn<QString>("kept");  // what of `added` stays

    const QString grin = QStringLiteral("\U0001F600");  // two UTF-16 units
    QTest::newRow("typed, one left") << "type" << 1 << grin << QString();
    QTest::newRow("typed, two left") << "type" << 2 << grin << grin;
    // "xy" takes two of the three free units, and the emoji needs two where one is left, so it is
    // dropped as a whole.
    QTest::newRow("pasted, the last one half in room")
        << "paste" << 3 << QStringLiteral("xy") + grin << QStringLiteral("xy");
    QTest::newRow("pasted, one left") << "paste" << 1 << grin + grin << QString();
    // The first emoji takes two of the three units; the second would need two and finds one.
    QTest::newRow("dropped, three left") << "drop" << 3 << grin + grin << grin;
    QTest::newRow("dropped, one left") << "drop" << 1 << grin << QString();
}

// The limit counts UTF-16 units, and a character of two (a surrogate pair) that
// does not fit goes whole: half of one would reach the server as "?".
void FeedbackFormTest::memoAtLimit_keepsCharactersWhole() {
    QFETCH(QString, how);
    QFETCH(int, room);
    QFETCH(QString, added);
    QFETCH(QString, kept);
    server_->setAnswer(kPath, {.body = "OK"});
    QPointer<TFeedbackForm> form = openForm();
    LimitedMemo* memo = memoOf(form);
    // Fills the memo up to `room` units below the limit; a room of 1 gives 9999 characters.
    const QString before(10000 - room, QLatin1Char('a'));
    memo->setPlainText(before);

    if (how == QLatin1String("type")) {
        // keyClicks cannot type this; a key event carrying the text can.
        memo->moveCursor(QTextCursor::End);
        QTest::sendKeyEvent(QTest::Click, memo, Qt::Key_unknown, added, Qt::NoModifier);
    } else if (how == QLatin1String("paste")) {
        QGuiApplication::clipboard()->setText(added);
        memo->moveCursor(QTextCursor::End);
        QTest::keyClick(memo, Qt::Key_V, Qt::ControlModifier);
    } else {
        // At the start, as a drag from another program arrives: enter, move, drop.
        QMimeData data;
        data.setText(added);
        // A point near the top left corner lies before the first character, so the text is dropped
        // at the start. The events go to the viewport, since that is the widget that receives
        // drags in a Qt scroll area.
        const QPoint at(2, 2);
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(memo->viewport(), &enter);
        QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(memo->viewport(), &move);
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(memo->viewport(), &drop);
        QVERIFY(drop.isAccepted());
    }

    const QString expected = how == QLatin1String("drop") ? kept + before : before + kept;
    // The request runs in an event loop nested in this click, so the server's list can be read
    // right afterwards without waiting.
    QTest::mouseClick(sendOf(form), Qt::LeftButton);
    const QList<TestRequest> requests = server_->requests(kPath);
    QCOMPARE(requests.size(), 1);
    const QString received = requests.at(0).field(QStringLiteral("feedback"));
    // Both ends first, which a failure shows in full.
    QCOMPARE(ends(received), ends(expected));
    QCOMPARE(received, expected);
    // The send succeeded and closed the window, but its deletion waits for the event loop. A wait
    // added before this line could free the memo while it is still used here.
    QCOMPARE(memo->text(), expected);
}

void FeedbackFormTest::send_postsFieldsFromTheWindow_data() {
    QTest::addColumn<QStringList>("clicks");
    QTest::addColumn<QString>("memo");
    QTest::addColumn<QString>("email");
    QTest::addColumn<Fields>("fields");
    QTest::addColumn<QByteArray>("encoded");  // part of the raw body

    // The fields are a list of pairs and not a map, so their order is compared too: these three
    // come first, then the feedback text, then the e-mail address if there is one.
    const Fields head{{"cmd", "feedback"}, {"appname", "Acme - Summer"}, {"version", "5.7"}};

    QTest::newRow("no choice, no e-mail")
        << QStringList{} << "Hello"
        << "" << head + Fields{{"feedback", "Hello"}}
        << QByteArray("cmd=feedback&appname=Acme+-+Summer&version=5.7&feedback=Hello");
    // The choice is sent as a first line of the feedback text, parted from it by a single CR,
    // hence one %0D after the encoded exclamation mark.
    QTest::newRow("like, e-mail")
        << QStringList{"Panel4"} << "Great tool"
        << "me@example.com"
        << head + Fields{{"feedback", "I like it!\rGreat tool"}, {"email", "me@example.com"}}
        << QByteArray("feedback=I+like+it%21%0DGreat+tool&email=me%40example.com");
    QTest::newRow("dislike, e-mail in blanks")
        << QStringList{"Image2"} << "Slow"
        << "  me@example.com \t"
        << head + Fields{{"feedback", "I dislike it!\rSlow"}, {"email", "me@example.com"}}
        << QByteArray("&email=me%40example.com");
    // An address of blanks counts as no address: the field is left out altogether, not sent empty.
    QTest::newRow("blank e-mail") << QStringList{} << "x"
                                  << "   " << head + Fields{{"feedback", "x"}}
                                  << QByteArray("feedback=x");
    // Blanks and breaks are stripped at both ends of the whole text only. The empty line in the
    // middle stays, and each break there goes out as CR LF, so two breaks become %0D%0A%0D%0A.
    QTest::newRow("memo lines in blanks")
        << QStringList{} << " \n\t first line\n\nsecond line \n\n"
        << "" << head + Fields{{"feedback", "first line\r\n\r\nsecond line"}}
        << QByteArray("feedback=first+line%0D%0A%0D%0Asecond+line");
    // Characters are encoded as the bytes of their UTF-8 form: two for each of the German letters,
    // three for the last character.
    QTest::newRow("non-ASCII")
        << QStringList{"Panel5"} << QStringLiteral("Zu langsam f\u00FCr gro\u00DFe Dateien \u65E5")
        << ""
        << head + Fields{{"feedback", QStringLiteral("I dislike it!\rZu langsam f\u00FCr "
                                                     "gro\u00DFe Dateien \u65E5")}}
        << QByteArray("f%C3%BCr+gro%C3%9Fe+Dateien+%E6%97%A5");
}

void FeedbackFormTest::send_postsFieldsFromTheWindow() {
    QFETCH(QStringList, clicks);
    QFETCH(QString, memo);
    QFETCH(QString, email);
    QFETCH(Fields, fields);
    QFETCH(QByteArray, encoded);
    server_->setAnswer(kPath, {.body = "OK"});

    QPointer<TFeedbackForm> form = openForm();
    for (const QString& name : clicks) {
        clickChoice(form, name);
    }
    memoOf(form)->setPlainText(memo);
    emailOf(form)->setText(email);
    QTest::mouseClick(sendOf(form), Qt::LeftButton);

    const QList<TestRequest> requests = server_->requests(kPath);
    QCOMPARE(requests.size(), 1);
    // The decoded fields show what was sent, the raw body below how it was encoded; a wrong
    // encoding that the server happens to decode the same way would pass this check alone.
    QCOMPARE(requests.at(0).fields, fields);
    QVERIFY2(requests.at(0).body.contains(encoded), requests.at(0).body.constData());
}

void FeedbackFormTest::sendAccepted_tellsSuccessAndCloses() {
    // The answer ends in a line break, which must not matter. The rows for rejected answers show
    // how little else is tolerated.
    server_->setAnswer(kPath, {.body = "OK\r\n"});
    QPointer<TFeedbackForm> form = openForm();
    memoOf(form)->setPlainText("Works well.");
    QTest::mouseClick(sendOf(form), Qt::LeftButton);

    QCOMPARE(messages_.size(), 1);
    QCOMPARE(messages_.at(0).type, MsgDlgType::Information);
    QCOMPARE(messages_.at(0).caption, QStringLiteral("Success"));
    QCOMPARE(messages_.at(0).text, kSuccessText);
    QCOMPARE(messages_.at(0).buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    // Closing only schedules the deletion, so this keeps the event loop running until the pointer
    // turns null.
    QTRY_VERIFY(form.isNull());
    QCOMPARE(appCursor(), Qt::ArrowCursor);
}

void FeedbackFormTest::sendRejected_tellsFailureAndKeepsEverything_data() {
    QTest::addColumn<TestAnswer>("secureAnswer");
    QTest::addColumn<TestAnswer>("plainAnswer");
    QTest::addColumn<bool>("plainTried");

    // The connection is closed without any answer, unlike an error page, which is one.
    const TestAnswer dropped{.body = {}, .closeWithoutAnswer = true};
    // Only the exact word in capitals counts as success. In this row and the next three the plain
    // HTTP answer would be a success, so a wrong second try over HTTP would show up as a "Success"
    // message.
    QTest::newRow("ok") << TestAnswer{.body = "ok"} << TestAnswer{.body = "OK"} << false;
    QTest::newRow("OK.") << TestAnswer{.body = "OK."} << TestAnswer{.body = "OK"} << false;
    QTest::newRow("two lines") << TestAnswer{.body = "OK\r\nOK\r\n"} << TestAnswer{.body = "OK"}
                               << false;
    // A 503 page is still an answer over HTTPS, so the request must not be repeated unencrypted.
    QTest::newRow("HTTPS error page")
        << TestAnswer{.status = 503, .body = "<html>Service Unavailable</html>"}
        << TestAnswer{.body = "OK"} << false;
    // Plain HTTP is tried only when HTTPS brings no answer at all.
    QTest::newRow("both dropped") << dropped << dropped << true;
}

void FeedbackFormTest::sendRejected_tellsFailureAndKeepsEverything() {
    QFETCH(TestAnswer, secureAnswer);
    QFETCH(TestAnswer, plainAnswer);
    QFETCH(bool, plainTried);
    // Only the rows where HTTPS brings no answer can run without TLS.
    PENDREL_SKIP_WITHOUT_TLS(!plainTried);
    server_->setAnswer(kPath, secureAnswer, TestWebServer::Scheme::Secure);
    server_->setAnswer(kPath, plainAnswer, TestWebServer::Scheme::Plain);

    QPointer<TFeedbackForm> form = openForm();
    clickChoice(form, "Panel5");
    memoOf(form)->setPlainText("  Keep me\n");
    emailOf(form)->setText(" me@example.com ");
    QTest::mouseClick(sendOf(form), Qt::LeftButton);

    const QList<TestRequest> requests = server_->requests(kPath);
    QVERIFY(!requests.isEmpty());
    QVERIFY(server_->httpsTriedFirst(requests));
    // If HTTP was tried, it was tried last, so the last request alone tells whether the fallback
    // took place.
    QCOMPARE(!requests.last().secure, plainTried);
    if (!plainTried) {
        QCOMPARE(requests.size(), 1);
    }
    QCOMPARE(messages_.size(), 1);
    QCOMPARE(messages_.at(0).type, MsgDlgType::Error);
    QCOMPARE(messages_.at(0).caption, QStringLiteral("Failure"));
    QCOMPARE(messages_.at(0).text, kFailureText);

    // Carries out a deletion that may be pending. Without it a window wrongly closed would still
    // exist at the next line, and the check would pass for nothing.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(form);
    QVERIFY(form->isVisible());
    // The texts are stripped for sending only; the controls keep the blanks and the break as
    // typed.
    QCOMPARE(memoOf(form)->toPlainText(), QStringLiteral("  Keep me\n"));
    QCOMPARE(emailOf(form)->text(), QStringLiteral(" me@example.com "));
    QCOMPARE(form->shownChoice(), FeedbackChoice::Dislike);
    QCOMPARE(appCursor(), Qt::ArrowCursor);

    // The user may simply try again.
    server_->setAnswer(kPath, {.body = "OK"});
    QTest::mouseClick(sendOf(form), Qt::LeftButton);
    // The failure message from the first try is still in the list, so the newest entry is the one
    // to look at.
    QCOMPARE(messages_.last().caption, QStringLiteral("Success"));
    QTRY_VERIFY(form.isNull());
}

void FeedbackFormTest::blankMemo_beepsAndSendsNothing_data() {
    QTest::addColumn<QString>("memo");
    QTest::newRow("empty") << "";
    QTest::newRow("blanks and breaks") << " \n\t \n  ";
}

void FeedbackFormTest::blankMemo_beepsAndSendsNothing() {
    QFETCH(QString, memo);
    server_->setAnswer(kPath, {.body = "OK"});
    QPointer<TFeedbackForm> form = openForm();
    clickChoice(form, "Image1");
    memoOf(form)->setPlainText(memo);
    emailOf(form)->setText("me@example.com");
    // Moves the focus away from the memo first; otherwise the later check could not tell that the
    // window put it back there.
    emailOf(form)->setFocus();

    QTest::mouseClick(sendOf(form), Qt::LeftButton);

    QCOMPARE(beeps_, 1);
    QVERIFY(memoOf(form)->hasFocus());
    QVERIFY(messages_.isEmpty());
    // Asks for requests to any path, so a send to some other address would be noticed as well.
    QVERIFY(server_->requests().isEmpty());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(form);
    QCOMPARE(memoOf(form)->toPlainText(), memo);
    QCOMPARE(form->shownChoice(), FeedbackChoice::Like);
}

void FeedbackFormTest::invalidEmail_complainsAndSendsNothing() {
    server_->setAnswer(kPath, {.body = "OK"});
    QPointer<TFeedbackForm> form = openForm();
    memoOf(form)->setPlainText("Text");
    emailOf(form)->setText("me at example.com");
    // The focus starts in the memo, so finding it in the e-mail field afterwards shows that the
    // window moved it to the control at fault.
    memoOf(form)->setFocus();

    QTest::mouseClick(sendOf(form), Qt::LeftButton);

    QCOMPARE(messages_.size(), 1);
    QCOMPARE(messages_.at(0).type, MsgDlgType::Error);
    QCOMPARE(messages_.at(0).caption, QStringLiteral("Failure"));
    QCOMPARE(messages_.at(0).text, QStringLiteral("Invalid e-mail address!"));
    QVERIFY(emailOf(form)->hasFocus());
    QVERIFY(server_->requests().isEmpty());
    QCOMPARE(beeps_, 0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(form);
    QCOMPARE(memoOf(form)->toPlainText(), QStringLiteral("Text"));
    QCOMPARE(emailOf(form)->text(), QStringLiteral("me at example.com"));
}

// What the user can still do while the request runs: a click that reaches the
// button and a close request must neither start a second send nor free the
// window under the running request.
void FeedbackFormTest::whileSending_busyCursorAndNoSecondSend() {
    // The answer trickles in, so the request is still running when the
    // zero-delay timer fires inside the request's own event loop.
    server_->setAnswer(kPath, {.body = "OK", .dripMs = 5});
    QPointer<TFeedbackForm> form = openForm();
    memoOf(form)->setPlainText("Once only");

    Qt::CursorShape cursorWhileSending = Qt::ArrowCursor;
    bool ranDuringSend = false;
    // Set before the click, because the click doesn't return until the send is over. With the form
    // as its context, the timer is dropped if the form is freed first.
    QTimer::singleShot(0, form, [&] {
        // The message comes only after the answer, so an empty list here proves that the request
        // was still running. If the timer fired too late, the test would fail instead of passing
        // without having tested anything.
        ranDuringSend = messages_.isEmpty();
        cursorWhileSending = appCursor();
        sendOf(form)->click();
        // The close request has to be refused while sending. The line after it carries out any
        // deletion it might have scheduled, so a window wrongly freed would be gone while the
        // request still runs.
        form->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    });
    QTest::mouseClick(sendOf(form), Qt::LeftButton);

    QVERIFY(ranDuringSend);
    QCOMPARE(cursorWhileSending, kAppStartCursor);
    // A second send started by the inner click would show up as a second request.
    QCOMPARE(server_->requests(kPath).size(), 1);
    QCOMPARE(messages_.size(), 1);
    QCOMPARE(messages_.at(0).caption, QStringLiteral("Success"));
    QCOMPARE(appCursor(), Qt::ArrowCursor);
    QTRY_VERIFY(form.isNull());
}

void FeedbackFormTest::escape_closesFromEachControl_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("memo") << "Memo1";
    QTest::newRow("e-mail") << "Edit1";
    QTest::newRow("send button") << "BitBtn1";
}

void FeedbackFormTest::escape_closesFromEachControl() {
    QFETCH(QString, name);
    server_->setAnswer(kPath, {.body = "OK"});
    QPointer<TFeedbackForm> form = openForm();
    memoOf(form)->setPlainText("Draft");
    emailOf(form)->setText("me@example.com");
    QWidget* target = form->findChild<QWidget*>(name);
    QVERIFY(target);
    // Each control sees the key first and might use it up itself, so the test is repeated with the
    // focus in the memo, the e-mail field and the button.
    target->setFocus();

    QTest::keyClick(target, Qt::Key_Escape);

    QTRY_VERIFY(form.isNull());
    QVERIFY(server_->requests().isEmpty());
    QVERIFY(messages_.isEmpty());
    QCOMPARE(beeps_, 0);
}

void FeedbackFormTest::closeBox_freesAndNextOpeningIsFresh() {
    QPointer<TFeedbackForm> form = new TFeedbackForm;
    // exec() blocks until the window closes, so the user's part is queued beforehand and runs in
    // exec's own event loop. Its close() is what lets exec() return.
    QTimer::singleShot(0, form, [&] {
        clickChoice(form, "Panel4");
        memoOf(form)->setPlainText("Unsent words");
        emailOf(form)->setText("me@example.com");
        form->close();
    });
    form->exec();
    QTRY_VERIFY(form.isNull());

    // The first window was closed with a choice, a text and an address in it; the new one must
    // take over none of them.
    QPointer<TFeedbackForm> next = openForm();
    QCOMPARE(next->shownChoice(), FeedbackChoice::None);
    QVERIFY(memoOf(next)->toPlainText().isEmpty());
    QVERIFY(emailOf(next)->text().isEmpty());
}

// Widgets need a QApplication, which this macro creates before the test object and its
// initTestCase run.
QTEST_MAIN(FeedbackFormTest)
#include "feedbackform_test.moc"
