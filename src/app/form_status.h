#pragma once
// The status decoder window: turns a status byte typed as a number (as the settings
// log keeps it) into the lines the main window shows for it. Created once and reused,
// so the value stays from one opening to the next.
#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;

class TFormStatus : public QDialog {
public:
    explicit TFormStatus(QWidget* parent = nullptr);

    QLabel* Label1;
    QSpinBox* SpinEdit1;
    QPushButton* Button1;
    QPlainTextEdit* Memo1;

    void FormCreate();
    void SpinEdit1Change();
};
