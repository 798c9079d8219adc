// A multi-line text field with a length limit, whose text uses CR LF line
// breaks as the feedback server receives them.
#pragma once

#include <QPlainTextEdit>
#include <QString>

class LimitedMemo : public QPlainTextEdit {
    Q_OBJECT

public:
    explicit LimitedMemo(QWidget* parent = nullptr);

    // The limit counts a line break as two characters (CR LF), as text() has it.
    void setMaxLength(int length);
    int maxLength() const { return maxLength_; }

    // The text with CR LF line breaks.
    QString text() const;

private:
    void rememberChange(int position, int removed, int added);
    void cutToLimit();

    int maxLength_ = 0;  // 0: no limit
    int changeEnd_ = 0;  // end of the text the last edit inserted
    int changeAdded_ = 0;
    bool cutting_ = false;
};
