#include "app/casefields.h"

#include <QEvent>
#include <QFont>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>

QString applyCharCase(const QString& text, CharCase charCase) {
    if (charCase == CharCase::Normal) {
        return text;
    }
    QString result = text;
    for (QChar& c : result) {
        c = charCase == CharCase::Upper ? c.toUpper() : c.toLower();
    }
    return result;
}

CaseEdit::CaseEdit(QWidget* parent) : QLineEdit(parent) {
    connect(this, &QLineEdit::textChanged, this, &CaseEdit::convertText);
}

void CaseEdit::setCharCase(CharCase charCase) {
    charCase_ = charCase;
    convertText();
}

void CaseEdit::convertText() {
    const QString current = text();
    const QString converted = applyCharCase(current, charCase_);
    if (converted != current) {
        const int cursor = cursorPosition();
        setText(converted);  // same length, so the cursor keeps its place
        setCursorPosition(cursor);
    }
}

CaseMemo::CaseMemo(QWidget* parent) : QPlainTextEdit(parent) {
    // Every change of the document, whatever made it (code, typing, paste,
    // drop, input method), reports the range it touched.
    connect(document(), &QTextDocument::contentsChange, this,
            [this](int position, int /*removed*/, int added) { convertRange(position, added); });
    preferNoShaping();
}

void CaseMemo::changeEvent(QEvent* event) {
    // Hands the widget's new font to the document.
    QPlainTextEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::ApplicationFontChange) {
        preferNoShaping();
    }
}

void CaseMemo::preferNoShaping() {
    // Checksums (and blobs pasted by mistake) want no kerning or ligatures,
    // and unshaped a long line lays out in half the time. Scripts that can't
    // be read unshaped are still shaped.
    QFont font = document()->defaultFont();
    font.setStyleStrategy(QFont::StyleStrategy(font.styleStrategy() | QFont::PreferNoShaping));
    document()->setDefaultFont(font);
}

void CaseMemo::setCharCase(CharCase charCase) {
    charCase_ = charCase;
    convertRange(0, document()->characterCount());
}

void CaseMemo::convertRange(int position, int length) {
    if (converting_ || charCase_ == CharCase::Normal || length <= 0) {
        return;
    }
    // The document ends in an implicit paragraph mark that can't be selected.
    const int end = std::min(position + length, document()->characterCount() - 1);
    if (end <= position) {
        return;
    }
    QTextCursor cursor(document());
    cursor.setPosition(position);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    const QString selected = cursor.selectedText();
    const QString converted = applyCharCase(selected, charCase_);
    if (converted == selected) {
        return;
    }
    converting_ = true;
    cursor.insertText(converted);
    converting_ = false;
}
