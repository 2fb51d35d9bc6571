// The window's side of the exchange engine: terminal log, status bar, indicator, the
// failure box, logging a finished write, and ClearMeterData.
#include "app/formmain.h"
#include "app/indicator_shape.h"
#include "app/message_presenter.h"
#include "app/throttled_label_text.h"
#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextCursor>

namespace {

constexpr int TerminalLineLimit = 1500;

} // namespace

bool TFormMain::isConnected() const
{
    return ActionDisconnect->isEnabled();
}

bool TFormMain::terminalEnabled() const
{
    return CheckBox_Terminal->isChecked();
}

bool TFormMain::masterMode() const
{
    return MasterMode;
}

void TFormMain::appendLogLine(const QString& line)
{
    Memo_Terminal->appendPlainText(line);
}

void TFormMain::terminalWarning(const QString& text)
{
    if (CheckBox_Terminal->isChecked())
        appendLogLine(text);
}

void TFormMain::Memo_TerminalChange()
{
    if (trimmingLog_)
        return;
    if (Memo_Terminal->blockCount() > TerminalLineLimit) {
        // Drop the oldest line in one step, without a repaint in between and without
        // this removal counting as a new change.
        trimmingLog_ = true;
        Memo_Terminal->setUpdatesEnabled(false);
        QTextCursor cursor(Memo_Terminal->document()->firstBlock());
        cursor.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
        Memo_Terminal->setUpdatesEnabled(true);
        trimmingLog_ = false;
    }
    if (!MasterMode && beep)
        beep();
}

QString TFormMain::statusPanel(int panel) const
{
    return panel == 0 ? requestCount_->text() : StatusBar1Panel1->text();
}

void TFormMain::setStatusPanel(int panel, const QString& text)
{
    if (panel == 0)
        requestCount_->setText(text);  // set at every request: repainted a few times a second
    else
        StatusBar1Panel1->setText(text);
}

void TFormMain::setSettingEnabled(bool enabled)
{
    ActionSetting->setEnabled(enabled);
}

void TFormMain::showIndicator(bool success)
{
    Shape1->setFill(success ? QColor(0, 255, 0) : QColor(255, 0, 0));
    Shape1->setVisible(true);
}

void TFormMain::hideIndicator()
{
    Shape1->setVisible(false);
}

void TFormMain::clearMeterData()
{
    ClearMeterData();
}

void TFormMain::refreshPassword(QByteArray& request)
{
    RefreshPasswordFrame(request);
}

void TFormMain::ActionResetExecute()
{
    ClearMeterData();
}

void TFormMain::ClearMeterData()
{
    // 1.
    SpinEdit_Number->setValue(0);
    for (QLineEdit* field : {LabeledCurTime, LabeledNCorrect, LabeledOff, LabeledVersion, LabeledDelta, EditType})
        field->clear();
    // 2.
    LastSettingTime = QDateTime();
    // 3.
    CheckSummer->setChecked(false);
    SpinEdit_Number->setEnabled(true);
    BitBtn1->setEnabled(true);
    // 4.
    ClearEditMarks(TabSheet1);
    // 5.
    StatusByte = 0;
    ReadNumber = 0;
    DriftSum = 0;
    DriftCount = 0;
    // 6.
    Memo1->clear();
    // 7.
    if (PageControl1->currentWidget() == TabSheet1)
        SpinEdit_Number->setFocus();
}
