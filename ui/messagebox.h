// Message boxes shared by every window, with a seam so that tests answer them
// instead of a person.
#pragma once

#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

enum class MsgDlgType { Warning, Error, Information, Confirmation, Custom };

// A modal standard message dialog whose caption and push-button captions come
// from the caller: the n-th push button, in the dialog's order, gets the n-th
// caption; buttons beyond the list keep theirs, captions beyond the buttons
// are unused. The message is shown as plain text: it may carry a file name or
// an error from outside, which must not be read as markup. A carriage return
// in it breaks the line where it is shown, as in the system's message boxes,
// while the box's text() and its copy keep the message as given. Returns the
// standard button that closed it (NoButton when the dialog was closed
// otherwise).
QMessageBox::StandardButton ShowMessageDialog(QWidget* parent, const QString& message,
                                              MsgDlgType type, QMessageBox::StandardButtons buttons,
                                              const QString& caption, const QStringList& captions);

// A message box with one OK button (the platform's MessageBox with MB_OK).
void ShowMessageBox(QWidget* parent, const QString& text, const QString& caption, MsgDlgType type);

// The application's standard error box for a failure a command did not handle:
// the error icon, the application's title (Qt's application name, which the
// program sets) as caption, the message, OK.
void ShowErrorBox(QWidget* parent, const QString& message);

// Test seam. While a handler is set, no dialog is shown: the handler gets what
// would have been shown and returns the button that "closed" it.
struct MessageRequest {
    MsgDlgType type;
    QString caption;
    QString text;
    QMessageBox::StandardButtons buttons;
    QStringList buttonCaptions;  // as shown, in order
    Qt::TextFormat textFormat;   // how the box would read `text`
};
using MessageHandler = std::function<QMessageBox::StandardButton(const MessageRequest&)>;
void setMessageHandlerForTests(MessageHandler handler);
