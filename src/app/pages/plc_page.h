#pragma once
// The "Plc-модем" page: group and address of the modem, and its four routes.
#include <QWidget>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;

class PlcPage : public QWidget {
public:
    explicit PlcPage(QWidget* parent = nullptr);

    QGroupBox* GroupBox5;
    QLineEdit* EditGroup;
    QLabel* EditGroupLabel;
    QLineEdit* EditAddress;
    QLabel* EditAddressLabel;
    QPushButton* BtnWriteAddress;
    QLabel* Label2;
    QSpinBox* SpinGroup;
    QLabel* Label7;
    QSpinBox* SpinAddress;
    QGroupBox* GroupBox13;
    QTableWidget* ListRoute;  // columns "№", "Адрес", "Номер"; rows 0..3
    QLabel* Label12;
    QSpinBox* SpinRoute;
    QPushButton* ButtonDelRoute;
    QLabel* Label15;
    QSpinBox* SpinAddr;
    QLineEdit* EditNumb;
    QLabel* EditNumbLabel;
    QPushButton* BtnWriteRoute;
};
