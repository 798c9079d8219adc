// Fields with a character-case property, like the form library's CharCase:
// in upper (lower) case every letter of any text placed in the field, set by
// code, typed or pasted, is converted; changing the property converts the
// text already held.
#pragma once

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QString>

enum class CharCase { Normal, Upper, Lower };

// One UTF-16 unit at a time, so the length never changes (German sharp s
// stays one letter) and positions in the text stay valid.
QString applyCharCase(const QString& text, CharCase charCase);

// A single-line field.
class CaseEdit final : public QLineEdit {
    Q_OBJECT

public:
    explicit CaseEdit(QWidget* parent = nullptr);

    CharCase charCase() const { return charCase_; }
    void setCharCase(CharCase charCase);

    // Converts before the text is set, so that listeners see one change.
    void setText(const QString& text) { QLineEdit::setText(applyCharCase(text, charCase_)); }

private:
    void convertText();

    CharCase charCase_ = CharCase::Normal;
};

// A multi-line field.
class CaseMemo final : public QPlainTextEdit {
    Q_OBJECT

public:
    explicit CaseMemo(QWidget* parent = nullptr);

    CharCase charCase() const { return charCase_; }
    void setCharCase(CharCase charCase);

    void setPlainText(const QString& text) {
        QPlainTextEdit::setPlainText(applyCharCase(text, charCase_));
    }

private:
    void convertRange(int position, int length);

    CharCase charCase_ = CharCase::Normal;
    bool converting_ = false;
};
