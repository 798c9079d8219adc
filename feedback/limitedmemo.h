// A multi-line text field with a length limit, whose text uses CR LF line
// breaks as the feedback server receives them.
#pragma once

#include <QPlainTextEdit>
#include <QString>

class LimitedMemo : public QPlainTextEdit {
    Q_OBJECT

public:
    explicit LimitedMemo(QWidget* parent = nullptr);

    // The limit counts UTF-16 units, a line break as two (CR LF), as text()
    // has them.
    void setMaxLength(int length);
    int maxLength() const { return maxLength_; }

    // The text with CR LF line breaks.
    QString text() const;

private:
    void cutToLimit();

    int maxLength_ = 0;  // 0: no limit
    QString accepted_;   // the text as the last edit left it
    bool cutting_ = false;
};
