#include "app/casefields.h"

#include <QEvent>
#include <QFont>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>

#include "app/verdict.h"
#include "ui/pixelgrid.h"

QString toLetterCase(const QString& text, LetterCase letterCase) {
    if (letterCase == LetterCase::Normal) {
        return text;
    }
    QString result = text;
    for (QChar& c : result) {
        c = letterCase == LetterCase::Upper ? c.toUpper() : c.toLower();
    }
    return result;
}

CaseEdit::CaseEdit(QWidget* parent) : QLineEdit(parent) {
    connect(this, &QLineEdit::textChanged, this, &CaseEdit::convertText);
}

void CaseEdit::setLetterCase(LetterCase letterCase) {
    letterCase_ = letterCase;
    convertText();
}

void CaseEdit::setVerdictMark(FieldShade verdict) {
    if (verdict == mark_) {
        return;
    }
    mark_ = verdict;
    keepRoomForMark();
    update();
}

void CaseEdit::keepRoomForMark() {
    QMargins margins = textMargins();
    margins.setRight(mark_ == FieldShade::Face ? 0 : verdictMarkRoom(fontMetrics()));
    setTextMargins(margins);
}

void CaseEdit::paintEvent(QPaintEvent* event) {
    QLineEdit::paintEvent(event);
    if (mark_ == FieldShade::Face) {
        return;
    }
    // The text's room ends at the right margin; the mark fills the margin.
    QStyleOptionFrame option;
    initStyleOption(&option);
    const QRect contents = style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
    const int room = textMargins().right();
    QPainter painter(this);
    paintVerdictMark(painter,
                     QRect(contents.right() + 1 - room, contents.top(), room, contents.height()),
                     mark_, palette().color(QPalette::Text));
}

void CaseEdit::changeEvent(QEvent* event) {
    QLineEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        keepRoomForMark();
    }
}

void CaseEdit::convertText() {
    const QString current = text();
    const QString converted = toLetterCase(current, letterCase_);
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
    // The lines wrap at the field's width. Qt may still count a glyph past
    // the end of a line broken inside a word, and a scroll bar for those few
    // pixels would cover the last line.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A checksum fits the field's lines. A scroll bar that came for a longer
    // text would narrow the lines and have all of it laid out again (a
    // second full layout of a pasted blob); the wheel and the keys scroll.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void CaseMemo::changeEvent(QEvent* event) {
    // Hands the widget's new font to the document.
    QPlainTextEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::ApplicationFontChange) {
        preferNoShaping();
        keepRoomForMark();
    }
}

void CaseMemo::setVerdictMark(FieldShade verdict) {
    if (verdict == mark_) {
        return;
    }
    mark_ = verdict;
    keepRoomForMark();
    update();
}

void CaseMemo::keepRoomForMark() {
    // The text wraps before the mark rather than running under it.
    const int room = mark_ == FieldShade::Face ? 0 : verdictMarkRoom(fontMetrics());
    if (room == viewportMargins().right()) {
        return;
    }
    setViewportMargins(0, 0, room, 0);
}

bool CaseMemo::event(QEvent* event) {
    // The field's own surface: its frame, its inside, and the margin right of
    // the text.
    const bool handled = QPlainTextEdit::event(event);
    if (event->type() == QEvent::Paint) {
        QPainter painter(this);
        // Some styles (Windows Vista) draw the frame with its inside filled,
        // over the field's own colour behind the viewport (fillBehindViewport):
        // the colour goes inside the frame again, on whole device pixels only,
        // so that it never covers the frame's inner line at a fractional scale.
        painter.fillRect(onWholeDevicePixels(contentsRect(), devicePixelRatioF()),
                         palette().color(QPalette::Base));
        if (mark_ != FieldShade::Face) {
            const QRect text = viewport()->geometry();
            const QRect area(text.right() + 1, text.top(), viewportMargins().right(),
                             text.height());
            paintVerdictMark(painter, area, mark_, palette().color(QPalette::Text));
        }
    }
    return handled;
}

void CaseMemo::preferNoShaping() {
    // Checksums (and blobs pasted by mistake) want no kerning or ligatures,
    // and unshaped a long line lays out in half the time. Scripts that can't
    // be read unshaped are still shaped.
    QFont font = document()->defaultFont();
    font.setStyleStrategy(QFont::StyleStrategy(font.styleStrategy() | QFont::PreferNoShaping));
    document()->setDefaultFont(font);
}

void CaseMemo::setLetterCase(LetterCase letterCase) {
    letterCase_ = letterCase;
    convertRange(0, document()->characterCount());
}

void CaseMemo::convertRange(int position, int length) {
    if (converting_ || letterCase_ == LetterCase::Normal || length <= 0) {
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
    const QString converted = toLetterCase(selected, letterCase_);
    if (converted == selected) {
        return;
    }
    converting_ = true;
    cursor.insertText(converted);
    converting_ = false;
}
