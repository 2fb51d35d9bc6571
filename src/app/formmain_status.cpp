// What the operator is told beyond the boxes: whether the meter answers, how the last
// settings or PLC modem write ended (the session keeps the outcome; a failed settings
// write also gets its box), a port lost while connected, and meter data that look
// live only while connected.
#include "app/formmain.h"
#include "app/message_presenter.h"
#include "link/frame.h"
#include "serial/vacomm.h"
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <QStringList>
#include <QTableWidget>
#include <QTimer>

namespace {

const QString NoAnswerText = QStringLiteral("Нет ответа от счетчика");

QString failedWriteBoxText()
{
    return QStringLiteral("Во время записи установок произошла ошибка. Возможно, пароль для доступа "
                          "некорректен. Время в расписании должно нарастать. Проверьте это.");
}

} // namespace

void TFormMain::WireStatusMessages()
{
    StatusBar1Panel0->setToolTip(QStringLiteral("Запросов отправлено счетчику с момента установки связи"));

    StatusBarAnswer = new QLabel(StatusBar1);
    StatusBarAnswer->setObjectName(QStringLiteral("StatusBarAnswer"));
    StatusBarAnswer->setAccessibleName(QStringLiteral("Ответ счетчика"));
    StatusBarAnswer->setToolTip(QStringLiteral("Счетчик не ответил на шесть запросов подряд: проверьте, что он "
                                               "подключен к порту и включен. Надпись исчезнет с первым ответом."));
    StatusBar1->insertWidget(1, StatusBarAnswer);

    StatusBarWrite = new QLabel(StatusBar1);
    StatusBarWrite->setObjectName(QStringLiteral("StatusBarWrite"));
    StatusBarWrite->setAccessibleName(QStringLiteral("Результат записи"));
    // A long result never widens the window: it wraps, and the status bar grows a line.
    StatusBarWrite->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    StatusBarWrite->setWordWrap(true);
    StatusBar1->addWidget(StatusBarWrite, 2);

    StatusBarExport = new QLabel(StatusBar1);
    StatusBarExport->setObjectName(QStringLiteral("StatusBarExport"));
    StatusBarExport->setAccessibleName(QStringLiteral("Экспорт журнала"));
    StatusBarExport->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    StatusBarExport->setWordWrap(true);
    StatusBarExport->setVisible(false);  // until the first export
    StatusBar1->addWidget(StatusBarExport, 2);

    // A lost device is reported through the port's error event. The handler runs while
    // the port's watcher waits for it, so the port is closed only after it returns.
    TVaCommEvents events = VaComm1->MonitorEvents();
    events.insert(ceError);
    VaComm1->SetMonitorEvents(events);
    VaComm1->OnError = [this](TVaCustomComm*, int) {
        if (VaComm1->DeviceLost())
            QTimer::singleShot(0, this, [this] { PortLost(); });
    };

    setMeterDataLive(false);
}

void TFormMain::setMeterDataLive(bool live)
{
    for (QWidget* field : std::initializer_list<QWidget*>{
             LabeledCurTime, LabeledVersion, EditType, LabeledNCorrect, LabeledOff, LabeledDelta, LabeledTariff1,
             LabeledTariff2, LabeledTariff3, EditTariff1, EditTariff2, EditTariff3, EditGroup, EditAddress, ListRoute})
        field->setEnabled(live);
    if (!live)
        StatusBarAnswer->clear();
}

void TFormMain::meterAnswering(bool answering)
{
    StatusBarAnswer->setText(answering || !isConnected() ? QString() : NoAnswerText);
    // A device that refused the requests as gone, without a hang-up of its own.
    if (!answering && VaComm1->DeviceLost())
        QTimer::singleShot(0, this, [this] { PortLost(); });
}

void TFormMain::showWriteStatus()
{
    const WriteStatus& status = session_->writeStatus();
    StatusBarWrite->setText(status.text);
    StatusBarWrite->setToolTip(status.kind == WriteStatus::Kind::Result ? status.text : QString());
}

void TFormMain::showWriteFailure(const QString& detail)
{
    presenter.error(QStringLiteral("Ошибка"), failedWriteBoxText() + QStringLiteral("\n\n") + detail);
}

void TFormMain::PortLost()
{
    if (!isConnected())
        return;
    const QString name = ComboPort->currentText().isEmpty() ? VaComm1->PortName() : ComboPort->currentText();
    const QString path = VaComm1->DevicePath();
    portLost_ = true;
    ActionDisconnectExecute();
    portLost_ = false;
    StatusBar1Panel1->setText(QStringLiteral("Порт потерян"));
    presenter.error(QStringLiteral("Ошибка"),
                    QStringLiteral("Связь со счетчиком потеряна: порт %1 (%2) больше недоступен — адаптер "
                                   "отключен от компьютера или устройство перестало отвечать. Связь разорвана.\n\n"
                                   "Подключите адаптер, выберите порт и нажмите «Установить» "
                                   "(меню «Связь» → «Установить»).")
                        .arg(name, path));
}
