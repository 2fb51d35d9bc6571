#pragma once
// The "Plc-модем" page: group and address of the modem, and its four routes. It shows
// what the meter reported and turns the operator's three commands into the frames to
// send; the window hands them to the meter.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QWidget>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;
struct RouteReply;

// One of the page's commands: its frames, and what the status bar says when it is done
// or has failed.
struct PlcWrite {
    QList<QByteArray> frames;
    QString done;
    QString failed;
};

class PlcPage : public QWidget {
    Q_OBJECT
public:
    explicit PlcPage(QWidget* parent = nullptr);

    // The modem's group and address as the meter reported them.
    void showAddress(int group, int address);
    // A route the meter reported into its row; a route not set empties both cells.
    void showRoute(int index, const RouteReply& route);
    // The meter's values look live only while connected; they stay readable.
    void setMeterDataLive(bool live);

signals:
    // The operator asked to write the group and address, write a route or delete one.
    void writeRequested(const PlcWrite& write);

private:
    void writeAddress();
    void writeRoute();
    void deleteRoute();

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
