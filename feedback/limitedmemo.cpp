/*
 * A plain text editor with a length limit. Each document change first records where text was
 * inserted, then textChanged runs cutToLimit, which removes the excess from that insertion.
 */
#include "feedback/limitedmemo.h"

#include <QTextCursor>
#include <QTextDocument>

namespace {
int lengthOf(const QString& plain) {
    // A line break counts as two, matching the "\r\n" that text() returns: "a\nb" has length 4.
    return int(plain.size() + plain.count(QLatin1Char('\n')));
}
}  // namespace

LimitedMemo::LimitedMemo(QWidget* parent) : QPlainTextEdit(parent) {
    connect(document(), &QTextDocument::contentsChange, this, &LimitedMemo::rememberChange);
    connect(this, &QPlainTextEdit::textChanged, this, &LimitedMemo::cutToLimit);
}

void LimitedMemo::setMaxLength(int length) {
    maxLength_ = length;
    // Treats the whole present text as just inserted, so a lower limit can cut it from the end.
    changeEnd_ = int(toPlainText().size());
    changeAdded_ = changeEnd_;
    cutToLimit();
}

QString LimitedMemo::text() const {
    QString plain = toPlainText();
    plain.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return plain;
}

void LimitedMemo::rememberChange(int position, int, int added) {
    changeEnd_ = position + added;
    changeAdded_ = added;
}

// Whatever the edit was (typing, paste, drop, input method), the excess is
// cut from the end of the text it inserted, so older text never goes.
void LimitedMemo::cutToLimit() {
    if (cutting_ || maxLength_ <= 0) {
        return;
    }
    const QString plain = toPlainText();
    int excess = lengthOf(plain) - maxLength_;
    if (excess <= 0) {
        return;
    }
    const int end = std::min(changeEnd_, int(plain.size()));
    int start = end;
    while (excess > 0 && start > end - changeAdded_ && start > 0) {
        --start;
        // With limit 5, pasting "x\ny" after "abcd" gives length 8 and excess 3. Removing "y"
        // leaves 2, the line break takes both, and "abcdx" remains.
        excess -= plain.at(start) == QLatin1Char('\n') ? 2 : 1;
    }
    QTextCursor cursor(document());
    cursor.setPosition(start);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    // The removal fires textChanged again; the flag makes that nested call return at once.
    cutting_ = true;
    cursor.removeSelectedText();
    cutting_ = false;
    setTextCursor(cursor);
}
