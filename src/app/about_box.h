#pragma once
// The About window "О программе". A plain shell for now: caption, the program's name
// and version and the OK button.
#include <QDialog>

class QLabel;
class QPushButton;

class TAboutBox : public QDialog {
public:
    explicit TAboutBox(QWidget* parent = nullptr);

    QLabel* ProductName;
    QLabel* Label11;
    QLabel* Version;
    QPushButton* OKButton;
};
