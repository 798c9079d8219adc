// Fields with a letter-case property, like the form library's CharCase:
// in upper (lower) case every letter of any text placed in the field, set by
// code, typed or pasted, is converted; changing the property converts the
// text already held. As result fields they also show Verify's mark.
#pragma once

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QString>

#include "app/fieldshade.h"
#include "app/lettercase.h"

// One UTF-16 unit at a time, so the length never changes (German sharp s
// stays one letter) and positions in the text stay valid.
QString toLetterCase(const QString& text, LetterCase letterCase);

// What the main window does with a result field of either kind.
class CaseField {
public:
    virtual QWidget* widget() = 0;
    virtual QString fieldText() const = 0;
    // Sets the text and shows it from its first character, as a read-only
    // field should, rather than scrolled to its end.
    virtual void showText(const QString& text) = 0;
    virtual LetterCase letterCase() const = 0;
    virtual void setLetterCase(LetterCase letterCase) = 0;
    // Verify's mark at the field's right end (see showVerdict): Face shows
    // none. The text keeps its place; while a mark shows, it ends before it.
    virtual void setVerdictMark(FieldShade verdict) = 0;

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
    LetterCase letterCase() const override { return letterCase_; }
    void setLetterCase(LetterCase letterCase) override;
    void setVerdictMark(FieldShade verdict) override;

    // Converts before the text is set, so that listeners see one change.
    void setText(const QString& text) { QLineEdit::setText(toLetterCase(text, letterCase_)); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void convertText();
    void keepRoomForMark();

    LetterCase letterCase_ = LetterCase::Normal;
    FieldShade mark_ = FieldShade::Face;
};

// A multi-line field.
class CaseMemo final : public QPlainTextEdit, public CaseField {
    Q_OBJECT

public:
    explicit CaseMemo(QWidget* parent = nullptr);

    QWidget* widget() override { return this; }
    QString fieldText() const override { return toPlainText(); }
    void showText(const QString& text) override { setPlainText(text); }
    LetterCase letterCase() const override { return letterCase_; }
    void setLetterCase(LetterCase letterCase) override;
    void setVerdictMark(FieldShade verdict) override;

    void setPlainText(const QString& text) {
        QPlainTextEdit::setPlainText(toLetterCase(text, letterCase_));
    }

protected:
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void convertRange(int position, int length);
    void preferNoShaping();
    void keepRoomForMark();

    LetterCase letterCase_ = LetterCase::Normal;
    bool converting_ = false;
    FieldShade mark_ = FieldShade::Face;
};
