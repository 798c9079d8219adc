#include "ui/messagebox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <algorithm>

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

// The message as the box shows it: a carriage return breaks the line, as in
// the system's own message boxes (CR LF counts once), where Qt's label would
// draw it as a blank.
QString shownText(const QString& message) {
    QString shown = message;
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return shown;
}

// Wider lines than this wrap, as QMessageBox wraps its own label.
constexpr int kWrapWidth = 500;

// A message with carriage returns is drawn by a label of ours in the place of
// the box's own, which stays hidden and keeps the message as given: text(),
// the box's Ctrl+C copy and assistive tools read the same characters as the
// system's box would give.
void showLineBreaks(QMessageBox& box, const QString& message) {
    auto* own = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (!own || !grid || !message.contains(QLatin1Char('\r'))) {
        return;
    }
    auto* shown = new QLabel(shownText(message), &box);
    shown->setObjectName(QStringLiteral("MessageText"));
    shown->setTextFormat(Qt::PlainText);
    shown->setAlignment(own->alignment());
    shown->setTextInteractionFlags(own->textInteractionFlags());
    shown->setContentsMargins(own->contentsMargins());
    shown->setSizePolicy(own->sizePolicy());
    shown->setAccessibleName(message);
    int widest = 0;
    for (const QString& line : shown->text().split(QLatin1Char('\n'))) {
        widest = std::max(widest, shown->fontMetrics().horizontalAdvance(line));
    }
    shown->setWordWrap(widest > kWrapWidth);
    delete grid->replaceWidget(own, shown);
    own->hide();
}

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
    showLineBreaks(box, message);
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
