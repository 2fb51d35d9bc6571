// What the operator is told beyond the boxes: whether the meter answers, how the last
// settings or PLC modem write ended (the session keeps the outcome; a failed settings
// write also gets its box), and meter data that look live only while connected.
#include "app/formmain_p.h"
#include "app/bench/bench_log.h"
#include "programming/write_outcome.h"
#include "app/plain_text.h"
#include "app/message_presenter.h"
#include "link/frame.h"
#include "session/meter_line.h"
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

void TFormMain::Private::WireStatusMessages()
{
    statusPanels().StatusBar1Panel0->setToolTip(QStringLiteral("Запросов отправлено счетчику с момента установки связи"));

    statusPanels().StatusBarAnswer = plainLabel(new QLabel(statusPanels().StatusBar1));
    statusPanels().StatusBarAnswer->setObjectName(QStringLiteral("StatusBarAnswer"));
    statusPanels().StatusBarAnswer->setAccessibleName(QStringLiteral("Ответ счетчика"));
    statusPanels().StatusBarAnswer->setToolTip(QStringLiteral("Счетчик не ответил на шесть запросов подряд: проверьте, что он "
                                               "подключен к порту и включен. Надпись исчезнет с первым ответом."));
    statusPanels().StatusBar1->insertWidget(1, statusPanels().StatusBarAnswer);

    statusPanels().StatusBarWrite = plainLabel(new QLabel(statusPanels().StatusBar1));
    statusPanels().StatusBarWrite->setObjectName(QStringLiteral("StatusBarWrite"));
    statusPanels().StatusBarWrite->setAccessibleName(QStringLiteral("Результат записи"));
    // A long result never widens the window: it wraps, and the status bar grows a line.
    statusPanels().StatusBarWrite->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    statusPanels().StatusBarWrite->setWordWrap(true);
    statusPanels().StatusBar1->addWidget(statusPanels().StatusBarWrite, 2);

    statusPanels().StatusBarExport = plainLabel(new QLabel(statusPanels().StatusBar1));
    statusPanels().StatusBarExport->setObjectName(QStringLiteral("StatusBarExport"));
    statusPanels().StatusBarExport->setAccessibleName(QStringLiteral("Экспорт журнала"));
    statusPanels().StatusBarExport->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    statusPanels().StatusBarExport->setWordWrap(true);
    statusPanels().StatusBarExport->setVisible(false);  // until the first export
    statusPanels().StatusBar1->addWidget(statusPanels().StatusBarExport, 2);

    setMeterDataLive(false);
}

void TFormMain::Private::setMeterDataLive(bool live)
{
    setupPage().setMeterDataLive(live);
    plcPage().setMeterDataLive(live);
    if (!live)
        statusPanels().StatusBarAnswer->clear();
}

void TFormMain::Private::meterAnswering(bool answering)
{
    statusPanels().StatusBarAnswer->setText(answering || !isConnected() ? QString() : NoAnswerText);
    if (!answering)
        line_->noticeSilence();
}

void TFormMain::Private::showWriteStatus()
{
    const WriteStatus& status = session_->writeStatus();
    statusPanels().StatusBarWrite->setText(status.text);
    statusPanels().StatusBarWrite->setToolTip(status.kind == WriteStatus::Kind::Result ? plainToolTip(status.text) : QString());
}

void TFormMain::Private::showWriteFailure(const QString& detail)
{
    // The plant keeps a trace of what a partly programmed meter holds. A write that
    // failed its read-back says in its status what differs, with no generic advice.
    const bool unproven = session_->writeUnproven();
    const QString status = session_->writeStatus().text;
    const MeterData& m = session_->data();
    BenchLogEntry entry{seams().now(),
                        SingleWindowPosition,
                        toolBar().ComboPort->currentText().isEmpty() ? line_->portName()
                                                                     : toolBar().ComboPort->currentText(),
                        m.ReadNumber != 0 ? std::optional<std::uint32_t>(m.ReadNumber) : std::nullopt,
                        writeRequestNames(writeAsked_),
                        writeRequestNames(session_->acknowledgedWrites()),
                        BenchOutcome::Failed,
                        unproven ? status + u'.' : status + QStringLiteral(". ") + QString(detail).replace(u'\n', u' ')};
    if (const QString problem = BenchLog(workDir()).append(entry); !problem.isEmpty())
        terminalWarning(problem);
    presenter().error(QStringLiteral("Ошибка"), unproven ? detail : failedWriteBoxText() + QStringLiteral("\n\n") + detail);
}
