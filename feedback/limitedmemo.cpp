#include "feedback/limitedmemo.h"

#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>

namespace {

int lengthOf(const QString& plain) {
    return int(plain.size() + plain.count(QLatin1Char('\n')));
}

bool splitsPair(const QString& text, qsizetype at) {
    return at > 0 && at < text.size() && text.at(at - 1).isHighSurrogate() &&
           text.at(at).isLowSurrogate();
}

struct Span {
    qsizetype start = 0;
    qsizetype end = 0;
};

// The part of `now` that an edit put in place of a part of `before`: what lies
// between their common start and their common end, widened so that it never
// begins or ends inside a surrogate pair. Where the texts cannot tell (a
// letter typed beside the same letter), the later place is taken.
Span insertedSpan(const QString& before, const QString& now) {
    const qsizetype shorter = std::min(before.size(), now.size());
    qsizetype start = 0;
    while (start < shorter && before.at(start) == now.at(start)) {
        ++start;
    }
    qsizetype common = 0;
    while (common < shorter - start &&
           before.at(before.size() - 1 - common) == now.at(now.size() - 1 - common)) {
        ++common;
    }
    Span span{start, now.size() - common};
    if (splitsPair(now, span.start)) {
        --span.start;
    }
    if (splitsPair(now, span.end)) {
        ++span.end;
    }
    return span;
}

}  // namespace

// The inserted text is found by comparing the texts, not from the document's
// change signal: a drop reports its whole paragraph as changed.
LimitedMemo::LimitedMemo(QWidget* parent) : QPlainTextEdit(parent) {
    connect(this, &QPlainTextEdit::textChanged, this, &LimitedMemo::cutToLimit);
}

void LimitedMemo::setMaxLength(int length) {
    maxLength_ = length;
    // All of the text counts as new, so an excess goes from its end.
    accepted_.clear();
    cutToLimit();
}

QString LimitedMemo::text() const {
    QString plain = toPlainText();
    plain.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return plain;
}

// Whatever the edit was (typing, paste, drop, input method), the excess is
// cut from the end of the text it inserted, so older text never goes, and a
// character of two UTF-16 units goes whole: half of one is no character.
void LimitedMemo::cutToLimit() {
    if (cutting_) {
        return;
    }
    const QString plain = toPlainText();
    int excess = maxLength_ > 0 ? lengthOf(plain) - maxLength_ : 0;
    if (excess <= 0) {
        accepted_ = plain;
        return;
    }
    const Span inserted = insertedSpan(accepted_, plain);
    qsizetype start = inserted.end;
    while (excess > 0 && start > inserted.start) {
        --start;
        excess -= plain.at(start) == QLatin1Char('\n') ? 2 : 1;
    }
    if (splitsPair(plain, start)) {
        --start;
    }
    QTextCursor cursor(document());
    cursor.setPosition(int(start));
    cursor.setPosition(int(inserted.end), QTextCursor::KeepAnchor);
    cutting_ = true;
    cursor.removeSelectedText();
    cutting_ = false;
    setTextCursor(cursor);
    accepted_ = toPlainText();
}
