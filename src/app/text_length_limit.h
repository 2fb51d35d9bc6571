#pragma once
// Keeps the operator from typing more than a given number of characters into a spin
// box. QLineEdit's own maximum length cannot be used there: it would also cut the
// values the program sets ("-31" shown as "-3").
#include <QObject>

class QAbstractSpinBox;

class TextLengthLimit : public QObject {
public:
    TextLengthLimit(QAbstractSpinBox* box, int maxLength);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QAbstractSpinBox* box_;
    int maxLength_;
};
