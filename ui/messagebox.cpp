#include "ui/messagebox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPushButton>

#include "ui/modaldialog.h"

namespace {

MessageHandler& handler() {
    static MessageHandler h;
    return h;
}

QMessageBox::Icon iconFor(MsgDlgType type) {
    switch (type) {
        case MsgDlgType::Warning:
            return QMessageBox::Warning;
        case MsgDlgType::Error:
            return QMessageBox::Critical;
        case MsgDlgType::Information:
            return QMessageBox::Information;
        case MsgDlgType::Confirmation:
            return QMessageBox::Question;
        case MsgDlgType::Custom:
            break;
    }
    return QMessageBox::NoIcon;
}

// Standard buttons in the order the dialog lays them out left to right in
// the classic Windows dialog (Yes before No, OK before Cancel).
const QMessageBox::StandardButton kButtonOrder[] = {
    QMessageBox::Yes,     QMessageBox::No,    QMessageBox::Ok,     QMessageBox::Cancel,
    QMessageBox::Abort,   QMessageBox::Retry, QMessageBox::Ignore, QMessageBox::YesToAll,
    QMessageBox::NoToAll, QMessageBox::Help,  QMessageBox::Close,
};

}  // namespace

void setMessageHandlerForTests(MessageHandler h) {
    handler() = std::move(h);
}

QMessageBox::StandardButton ShowMessageDialog(QWidget* parent, const QString& message,
                                              MsgDlgType type, QMessageBox::StandardButtons buttons,
                                              const QString& caption, const QStringList& captions) {
    QMessageBox box(iconFor(type), caption, message, QMessageBox::NoButton, parent);
    box.setTextFormat(Qt::PlainText);
    QStringList shown;
    int n = 0;
    for (QMessageBox::StandardButton b : kButtonOrder) {
        if (!(buttons & b)) {
            continue;
        }
        QPushButton* button = box.addButton(b);
        if (n < captions.size()) {
            button->setText(captions.at(n));
        }
        shown << button->text();
        ++n;
    }
    if (handler()) {
        return handler()({type, caption, message, buttons, shown, box.textFormat()});
    }
    execModal(box);
    QAbstractButton* clicked = box.clickedButton();
    return clicked ? box.standardButton(clicked) : QMessageBox::NoButton;
}

void ShowMessageBox(QWidget* parent, const QString& text, const QString& caption, MsgDlgType type) {
    ShowMessageDialog(parent, text, type, QMessageBox::Ok, caption, {});
}

void ShowErrorBox(QWidget* parent, const QString& message) {
    ShowMessageBox(parent, message, QCoreApplication::applicationName(), MsgDlgType::Error);
}
