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

// What the main window does with a result field of either kind.
class CaseField {
public:
    virtual QWidget* widget() = 0;
    virtual QString fieldText() const = 0;
    // Sets the text and shows it from its first character, as a read-only
    // field should, rather than scrolled to its end.
    virtual void showText(const QString& text) = 0;
    virtual CharCase charCase() const = 0;
    virtual void setCharCase(CharCase charCase) = 0;

protected:
    ~CaseField() = default;
};

// A single-line field.
class CaseEdit final : public QLineEdit, public CaseField {
    Q_OBJECT

public:
    explicit CaseEdit(QWidget* parent = nullptr);

    QWidget* widget() override { return this; }
    QString fieldText() const override { return text(); }
    void showText(const QString& text) override {
        setText(text);
        home(false);
    }
    CharCase charCase() const override { return charCase_; }
    void setCharCase(CharCase charCase) override;

    // Converts before the text is set, so that listeners see one change.
    void setText(const QString& text) { QLineEdit::setText(applyCharCase(text, charCase_)); }

private:
    void convertText();

    CharCase charCase_ = CharCase::Normal;
};

// A multi-line field.
class CaseMemo final : public QPlainTextEdit, public CaseField {
    Q_OBJECT

public:
    explicit CaseMemo(QWidget* parent = nullptr);

    QWidget* widget() override { return this; }
    QString fieldText() const override { return toPlainText(); }
    void showText(const QString& text) override { setPlainText(text); }
    CharCase charCase() const override { return charCase_; }
    void setCharCase(CharCase charCase) override;

    void setPlainText(const QString& text) {
        QPlainTextEdit::setPlainText(applyCharCase(text, charCase_));
    }

protected:
    void changeEvent(QEvent* event) override;

private:
    void convertRange(int position, int length);
    void preferNoShaping();

    CharCase charCase_ = CharCase::Normal;
    bool converting_ = false;
};
