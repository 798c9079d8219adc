// The feedback window: a few words, an optional like or dislike and an
// optional e-mail address, sent to the maker's web server with one button.
#pragma once

#include <QDialog>

#include "feedback/feedbackrequest.h"

class ChoicePanel;
class ChoicePicture;
class LimitedMemo;
class QFrame;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;

class TFeedbackForm : public QDialog {
    Q_OBJECT

public:
    // Frees itself when closed; the main window makes a new one per opening.
    explicit TFeedbackForm(QWidget* parent = nullptr);

    // The choice as the panels show it.
    FeedbackChoice shownChoice() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildControls();
    void FormCreate();
    void Image1Click();
    void Image2Click();
    void BitBtn1Click();
    bool Memo1KeyDown(QKeyEvent* key);
    bool Edit1KeyPress(QKeyEvent* key);
    bool BitBtn1KeyDown(QKeyEvent* key);
    bool closeOnEscape(QKeyEvent* key);

    QFrame* Panel3 = nullptr;
    ChoicePanel* Panel4 = nullptr;
    ChoicePicture* Image1 = nullptr;
    ChoicePanel* Panel5 = nullptr;
    ChoicePicture* Image2 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    LimitedMemo* Memo1 = nullptr;
    QFrame* Panel1 = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QFrame* Panel2 = nullptr;
    QPushButton* BitBtn1 = nullptr;

    bool sending_ = false;
};
