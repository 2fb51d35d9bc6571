#pragma once
// The help window "Справка". A plain shell for now: the text view and the "Выход" button.
#include <QDialog>

class QPushButton;
class QTextEdit;

class TFormHelp : public QDialog {
public:
    explicit TFormHelp(QWidget* parent = nullptr);

    QTextEdit* RichEdit1;
    QPushButton* Button1;
};
