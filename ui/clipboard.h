// Puts text on the system clipboard for every copy command, and says when
// that failed: QClipboard::setText reports nothing, so a clipboard that
// another program holds open looked like a successful copy.
#pragma once

#include <QString>

class QWidget;

// Puts `text` on the clipboard as Unicode text, replacing what was there.
// `owner`: the window of the command (Windows opens the clipboard in its
// name). Throws std::runtime_error with the system's reason when the
// clipboard cannot be opened or set; it then keeps what it held.
void setClipboardText(QWidget* owner, const QString& text);
