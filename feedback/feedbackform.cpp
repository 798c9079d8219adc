/*
 * Builds a fixed-size feedback dialog in code, checks what the user entered, sends it and reports
 * the outcome. The like or dislike is stored only in the look of the two panels: clicks change it,
 * and shownChoice reads it back when a send starts. A send runs from the button through the checks
 * to submitFeedback, during which events can still arrive, so sending_ bars a second send and
 * keeps the window open. Escape in the memo, the e-mail field or the button goes through the event
 * filter to close(), and an accepted close frees the window.
 */
#include "feedback/feedbackform.h"

#include <QBoxLayout>
#include <QCloseEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <algorithm>

#include "feedback/choicepanel.h"
#include "feedback/choicepicture.h"
#include "feedback/isvalidemail.h"
#include "feedback/limitedmemo.h"
#include "platform/appidentity.h"
#include "ui/appcursor.h"
#include "ui/beep.h"
#include "ui/fonts.h"
#include "ui/icons.h"
#include "ui/messagebox.h"
#include "ui/windowplacement.h"

namespace {

constexpr int kClientWidth = 525;
constexpr int kClientHeight = 326;
constexpr int kPictureSize = 32;
// LimitedMemo counts a line break as two units, so 5000 bare line breaks already fill the memo.
constexpr int kMemoMaxLength = 10000;
// Blanks at the ends count towards this limit too, because the address is trimmed only when it is
// sent.
constexpr int kEmailMaxLength = 100;

// The fixed height keeps a strip from growing, which leaves the spare height of the window to the
// memo.
QFrame* stripPanel(const char* name, int height, QWidget* parent) {
    auto* panel = new QFrame(parent);
    panel->setObjectName(QLatin1String(name));
    panel->setFrameShape(QFrame::NoFrame);
    panel->setFixedHeight(height);
    return panel;
}

// Puts the choice picture at the panel's left edge, centred in its height.
ChoicePicture* choicePicture(const char* name, const QString& svg, ChoicePanel* panel) {
    auto* picture = new ChoicePicture(svg, panel);
    picture->setObjectName(QLatin1String(name));
    // In the 46-pixel strip this gives (46 - 32) / 2 = 7, used as both left and top margin. It
    // reads the panel's current height, so the caller must fix that height first.
    const int inset = (panel->height() - kPictureSize) / 2;
    picture->setGeometry(inset, inset, kPictureSize, kPictureSize);
    return picture;
}

// Restores the default cursor on every way out of a send.
struct BusyCursor {
    BusyCursor() { setAppCursor(kAppStartCursor); }
    ~BusyCursor() { setAppCursor(Qt::ArrowCursor); }
    // A copy would set the arrow again when it is destroyed, while the send is still running.
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

}  // namespace

TFeedbackForm::TFeedbackForm(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TFeedbackForm"));
    setAttribute(Qt::WA_DeleteOnClose);
    // With CustomizeWindowHint the window gets only the title bar parts named here: title, system
    // menu and close button.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                   Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("Feedback"));
    setFont(tahomaFont(11));
    setFixedSize(kClientWidth, kClientHeight);
    buildControls();

    // Done after the size is fixed, since centring depends on it. Without a parent no particular
    // screen is asked for.
    centreOnScreen(*this, parent ? parent->screen() : nullptr);
    FormCreate();
}

// Stacks three strips of fixed height and a stretching middle part: 46 + 30 + 39 = 115 of the 326
// pixels, so 211 remain for the labels and memo. The controls belong to the dialog or to one of
// its panels and are freed with it.
void TFeedbackForm::buildControls() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    Panel3 = stripPanel("Panel3", 46, this);
    auto* choices = new QHBoxLayout(Panel3);
    choices->setContentsMargins(0, 0, 0, 0);
    choices->setSpacing(0);
    Panel4 = new ChoicePanel(QStringLiteral("I like it!"), Panel3);
    Panel4->setObjectName(QStringLiteral("Panel4"));
    Panel5 = new ChoicePanel(QStringLiteral("I dislike it!"), Panel3);
    Panel5->setObjectName(QStringLiteral("Panel5"));
    // Must come before choicePicture below, which centres each picture by its panel's height.
    for (ChoicePanel* panel : {Panel4, Panel5}) {
        panel->setFont(tahomaFont(16));
        panel->setFixedHeight(Panel3->height());
    }
    // Only this panel has a fixed width; the other takes the rest, 525 - 256 = 269 pixels.
    Panel5->setFixedWidth(256);
    choices->addWidget(Panel4, 1);
    choices->addWidget(Panel5);
    Image1 = choicePicture("Image1", QStringLiteral("like"), Panel4);
    Image2 = choicePicture("Image2", QStringLiteral("dislike"), Panel5);
    layout->addWidget(Panel3);

    auto* middle = new QVBoxLayout;
    middle->setContentsMargins(8, 6, 8, 6);
    middle->setSpacing(4);
    Label1 = new QLabel(QStringLiteral("We would really appreciate your feedback."), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setFont(tahomaFont(16));
    Label2 = new QLabel(QStringLiteral("What did you like or dislike?"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setFont(tahomaFont(13, true));
    Memo1 = new LimitedMemo(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setFont(tahomaFont(13));
    Memo1->setMaxLength(kMemoMaxLength);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab moves on to the e-mail field instead of putting a tab character into the text.
    Memo1->setTabChangesFocus(true);
    middle->addWidget(Label1);
    middle->addWidget(Label2);
    middle->addWidget(Memo1, 1);
    layout->addLayout(middle, 1);

    Panel1 = stripPanel("Panel1", 30, this);
    auto* emailRow = new QHBoxLayout(Panel1);
    emailRow->setContentsMargins(0, 3, 8, 3);
    emailRow->setSpacing(0);
    Label3 = new QLabel(QStringLiteral("Include my e-mail:"), Panel1);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setFont(tahomaFont(13));
    Label3->setAlignment(Qt::AlignCenter);
    // 107 fits the text in Tahoma; a wider stand-in face must not clip it.
    Label3->setFixedWidth(
        std::max(107, Label3->fontMetrics().horizontalAdvance(Label3->text()) + 4));
    Edit1 = new QLineEdit(Panel1);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setFont(tahomaFont(13));
    Edit1->setMaxLength(kEmailMaxLength);
    Label3->setBuddy(Edit1);
    emailRow->addWidget(Label3);
    emailRow->addWidget(Edit1, 1);
    layout->addWidget(Panel1);

    Panel2 = stripPanel("Panel2", 39, this);
    auto* buttonRow = new QHBoxLayout(Panel2);
    // The margins leave 39 - 3 - 3 = 33 pixels, exactly the button's height.
    buttonRow->setContentsMargins(8, 3, 8, 3);
    BitBtn1 = new QPushButton(svgIcon(QStringLiteral("feedback")), QStringLiteral("Send"), Panel2);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setFont(tahomaFont(16));
    BitBtn1->setFixedSize(172, 33);
    BitBtn1->setIconSize(QSize(24, 24));
    buttonRow->addStretch(1);
    buttonRow->addWidget(BitBtn1);
    layout->addWidget(Panel2);

    // A picture lies on top of its panel and accepts the mouse events itself, so both need
    // connecting for the whole area to react.
    connect(Panel4, &ChoicePanel::clicked, this, &TFeedbackForm::Image1Click);
    connect(Image1, &ChoicePicture::clicked, this, &TFeedbackForm::Image1Click);
    connect(Panel5, &ChoicePanel::clicked, this, &TFeedbackForm::Image2Click);
    connect(Image2, &ChoicePicture::clicked, this, &TFeedbackForm::Image2Click);
    connect(BitBtn1, &QPushButton::clicked, this, &TFeedbackForm::BitBtn1Click);
    for (QWidget* w : {static_cast<QWidget*>(Memo1), static_cast<QWidget*>(Edit1),
                       static_cast<QWidget*>(BitBtn1)}) {
        w->installEventFilter(this);
    }
    setTabOrder(Memo1, Edit1);
    setTabOrder(Edit1, BitBtn1);
    Memo1->setFocus();
}

// Replaces the plain title set by the constructor with one that carries the product name.
void TFeedbackForm::FormCreate() {
    setWindowTitle(QString::fromStdString(platform::appIdentity().AppProduct) +
                   QStringLiteral(" feedback"));
}

// Asks the panels themselves, so there is no separate field that could disagree with what the user
// sees. None means that neither was clicked, which does not prevent a send.
FeedbackChoice TFeedbackForm::shownChoice() const {
    if (Panel4->isShownChosen()) {
        return FeedbackChoice::Like;
    }
    if (Panel5->isShownChosen()) {
        return FeedbackChoice::Dislike;
    }
    return FeedbackChoice::None;
}

// Chooses like and clears dislike. A second click on the same side changes nothing, so a choice
// can be switched but not withdrawn.
void TFeedbackForm::Image1Click() {
    if (!Panel4->isShownChosen()) {
        Panel4->showChosen(true);
    }
    if (Panel5->isShownChosen()) {
        Panel5->showChosen(false);
    }
}

void TFeedbackForm::Image2Click() {
    if (!Panel5->isShownChosen()) {
        Panel5->showChosen(true);
    }
    if (Panel4->isShownChosen()) {
        Panel4->showChosen(false);
    }
}

// Checks the memo first, then the address, and stops at the first problem with the focus on the
// field concerned. A memo of blanks alone counts as empty; an empty address is allowed, a
// malformed one is not.
void TFeedbackForm::BitBtn1Click() {
    // PostForm's local loop keeps user input out, but a queued click must not
    // start a second send either.
    if (sending_) {
        return;
    }
    const QString memoText = Memo1->text();
    if (trimControlChars(memoText).isEmpty()) {
        Memo1->setFocus();
        DefaultBeep();
        return;
    }
    const QString email = trimControlChars(Edit1->text());
    if (!email.isEmpty() && !IsValidEmail(email)) {
        Edit1->setFocus();
        ShowMessageBox(this, QStringLiteral("Invalid e-mail address!"), QStringLiteral("Failure"),
                       MsgDlgType::Error);
        return;
    }

    bool delivered = false;
    sending_ = true;
    {
        // The inner block ends before the result is shown, so the arrow cursor is back by the time
        // a message box opens.
        BusyCursor busy;
        delivered =
            submitFeedback(feedbackFields(shownChoice(), memoText, email), kFeedbackTimeoutMs);
    }
    // Has to be cleared before the close() below, which closeEvent would otherwise ignore, leaving
    // the window open after a successful send.
    sending_ = false;

    if (delivered) {
        ShowMessageBox(this,
                       QStringLiteral("Your feedback is received.") + QStringLiteral("\r\r") +
                           QStringLiteral("Thank you!"),
                       QStringLiteral("Success"), MsgDlgType::Information);
        close();
    } else {
        // The window stays open here with its text intact, so the user can press Send again.
        ShowMessageBox(this,
                       QStringLiteral("Something went wrong. Your feedback could not be "
                                      "delivered.") +
                           QStringLiteral("\r\r") + QStringLiteral("Please try again later."),
                       QStringLiteral("Failure"), MsgDlgType::Error);
    }
}

// Returning true stops the key from reaching the control; false lets the control handle it as
// usual. The cast is valid only because the event type was checked first.
bool TFeedbackForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (watched == Memo1) {
            return Memo1KeyDown(key);
        }
        if (watched == Edit1) {
            return Edit1KeyPress(key);
        }
        if (watched == BitBtn1) {
            return BitBtn1KeyDown(key);
        }
    }
    return QDialog::eventFilter(watched, event);
}

bool TFeedbackForm::Memo1KeyDown(QKeyEvent* key) {
    return closeOnEscape(key);
}

// Consumed, so the text field never sees the Escape.
bool TFeedbackForm::Edit1KeyPress(QKeyEvent* key) {
    return closeOnEscape(key);
}

// Other keys return false, so Space still presses the button.
bool TFeedbackForm::BitBtn1KeyDown(QKeyEvent* key) {
    return closeOnEscape(key);
}

// Reports Escape as handled even when closeEvent refuses the close during a send.
bool TFeedbackForm::closeOnEscape(QKeyEvent* key) {
    if (key->key() != Qt::Key_Escape) {
        return false;
    }
    close();
    return true;
}

// While a send runs the window stays: closing it would free the object the
// request returns to.
void TFeedbackForm::closeEvent(QCloseEvent* event) {
    if (sending_) {
        event->ignore();
        return;
    }
    // Once the close is accepted, WA_DeleteOnClose frees the window.
    QDialog::closeEvent(event);
}
