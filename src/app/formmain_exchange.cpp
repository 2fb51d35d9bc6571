// What the meter session reports, shown by the window: terminal log, status bar,
// indicator, the failure box, logging a finished write, and the cleared meter data.
#include "app/formmain_p.h"
#include "app/indicator_shape.h"
#include "app/message_presenter.h"
#include "app/throttled_label_text.h"
#include <QAction>
#include <QLabel>
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>

bool TFormMain::Private::isConnected() const
{
    return session_->connected();
}

bool TFormMain::Private::terminalEnabled() const
{
    return logPage().logging();
}

void TFormMain::Private::appendLogLine(const QString& line)
{
    logPage().appendLine(line);
}

void TFormMain::Private::terminalWarning(const QString& text)
{
    logPage().warn(text);
}

void TFormMain::Private::Memo_TerminalChange()
{
    if (mode_.beepsOnLogLine() && seams().beep)
        seams().beep();
}

void TFormMain::Private::setStatusPanel(int panel, const QString& text)
{
    if (panel == 0)
        requestCount_->setText(text);  // set at every request: repainted twice a second
    else
        statusPanels().StatusBar1Panel1->setText(text);
}

void TFormMain::Private::setSettingEnabled(bool enabled)
{
    actionList().ActionSetting->setEnabled(enabled);
}

void TFormMain::Private::showIndicator(bool success)
{
    toolBar().Shape1->setFill(success ? QColor(0, 255, 0) : QColor(255, 0, 0));
    toolBar().Shape1->setVisible(true);
}

void TFormMain::Private::hideIndicator()
{
    toolBar().Shape1->setVisible(false);
}

void TFormMain::Private::ActionResetExecute()
{
    ClearMeterData();
}

void TFormMain::Private::ClearMeterData()
{
    session_->clearMeterData();
}

void TFormMain::Private::showMeterDataCleared()
{
    // The page's fields, number and edit marks; LastSettingTime, StatusByte, ReadNumber
    // and the drift are the session's.
    setupPage().showMeterDataCleared();
    tickedTexts_.dropHeld();  // the last meter's clock and operating time
    if (pages().PageControl1->currentWidget() == pages().TabSheet1)
        setupPage().focusNumber();
}
