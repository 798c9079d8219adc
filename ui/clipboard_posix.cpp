#include <QClipboard>
#include <QGuiApplication>

#include "ui/clipboard.h"

// X11 and Wayland give the text from this process on request; nothing is
// held by another program at the time of the copy.
void setClipboardText(QWidget*, const QString& text) {
    QGuiApplication::clipboard()->setText(text);
}
