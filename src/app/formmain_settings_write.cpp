// The settings write (F12), the password frame and its reply and the "+" button beside
// the factory number.
#include "app/formmain.h"
#include "programming/write_outcome.h"
#include "app/message_presenter.h"
#include "programming/number_proposal.h"
#include "programming/password.h"
#include "programming/settings_write.h"
#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimeEdit>
#include <optional>

namespace {

// The tariff of a zone row of the editor, 1..3 when the cell holds a whole number.
std::optional<int> zoneTariff(const QTableWidget* editor, int row)
{
    const QTableWidgetItem* item = editor->item(row, 1);
    bool ok = false;
    const int tariff = item ? item->text().trimmed().toInt(&ok) : 0;
    return ok ? std::optional<int>(tariff) : std::nullopt;
}

} // namespace

void TFormMain::WireSettingsWrite()
{
    setupPage().wirePasswordFields();
    connect(setupPage().BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    // The code-21 reply reaches PasswordReply through the reply handler table.
}

void TFormMain::ActionSettingExecute()
{
    // One write at a time: a second sequence behind the first would end the first
    // one's success check early and log the write twice. Without a connection the
    // engine drops whatever is queued, so nothing is started either.
    if (session_->engine().writeInProgress() || !isConnected())
        return;

    if (const QString refusal = passwordRefusal(); !refusal.isEmpty()) {
        presenter().error(QStringLiteral("Ошибка"), refusal);
        return;
    }

    // 1. What the recorder needs first (the server's clock, in production-database mode).
    if (const QString refusal = recorder->prepareWrite(); !refusal.isEmpty()) {
        if (!ending_)  // a stopped program has said why already
            presenter().error(QStringLiteral("Ошибка"), refusal);
        return;
    }

    const SettingsWriteRead read = settingsWriteInput();
    if (!read.input) {
        presenter().error(QStringLiteral("Ошибка"), read.error);
        return;
    }

    // 2.-10. The whole sequence in one go; the engine sends it request by request. The
    // session keeps the inputs: editing the page from now on changes neither what is
    // written nor what is recorded.
    writeAsked_ = writeCodesOf(buildSettingsWrite(*read.input));
    session_->startSettingsWrite(*read.input);
}

QString TFormMain::passwordRefusal() const
{
    // A new password the log could not keep as it is never reaches the meter.
    if (setupPage().CheckPassword->isChecked() && endsWithBlank(setupPage().LabeledPass1->text()))
        return PasswordTrailingBlankHint;
    return {};
}

SettingsWriteRead TFormMain::settingsWriteInput()
{
    // A start time still being typed is committed first, so the zones it pushes move
    // once and the write carries what the pickers show.
    for (QTimeEdit* picker : setupPage().Picker_Zone)
        picker->interpretText();

    SettingsWriteInput in;
    in.LabeledPass2 = setupPage().LabeledPass2->text();
    in.LabeledPass1 = setupPage().LabeledPass1->text();
    in.CheckPassword = setupPage().CheckPassword->isChecked();
    in.CheckTime = setupPage().CheckTime->isChecked();
    in.CheckCorrect = setupPage().CheckCorrect->isChecked();
    in.CheckShedule = setupPage().CheckShedule->isChecked();
    in.CheckIndi = setupPage().CheckIndi->isChecked();
    in.CheckReset = setupPage().CheckReset->isVisibleTo(this) && setupPage().CheckReset->isChecked();
    in.DatePicker = setupPage().DatePicker->date();
    in.TimePicker = setupPage().TimePicker->time();
    in.clockFollowsWorkstation = marks().mark(setupPage().DatePicker) == 0 && marks().mark(setupPage().TimePicker) == 0;
    in.CheckBoxClock = setupPage().CheckBoxClock->isChecked();
    in.SpinClock = setupPage().SpinClock->value();
    in.SpinEdit_Number = setupPage().SpinEdit_Number->value();
    in.SpinEdit_NumberMarked = marks().mark(setupPage().SpinEdit_Number) != 0;
    in.CheckOneTarif = setupPage().CheckOneTarif->isChecked();
    for (int zone = 0; zone < ZoneCount; ++zone) {
        in.zones[zone].start = setupPage().Picker_Zone[zone]->time();
        if (!in.CheckShedule || in.CheckOneTarif)
            continue;
        const std::optional<int> tariff = zoneTariff(setupPage().ValueListEditor1, zone);
        // Checked before anything is queued, so a bad cell never leaves half a write.
        if (!tariff)
            return {std::nullopt, QStringLiteral("Тариф зоны %1 должен быть целым числом").arg(zone)};
        in.zones[zone].tariff = *tariff;
    }
    in.SpinDay = setupPage().SpinDay->value();
    in.SpinHour = setupPage().SpinHour->value();
    in.CheckBox1 = setupPage().CheckBox1->isChecked();
    in.CheckBox2 = setupPage().CheckBox2->isChecked();
    in.CheckBox3 = setupPage().CheckBox3->isChecked();
    in.CheckBox4 = setupPage().CheckBox4->isChecked();
    return {in, QString()};
}

void TFormMain::RefreshPasswordFrame(QByteArray& request)
{
    // A PLC modem write: the access password as the field holds it now.
    const MeterData& meter = session_->data();
    ::RefreshPasswordFrame(request, PasswordFields{setupPage().LabeledPass2->text(), setupPage().LabeledPass1->text()}, meter.ReadNumber,
                           meter.OperatingSeconds);
}

void TFormMain::PasswordReply()
{
    // The password the meter took is the one the write was started with.
    const std::optional<SettingsWriteInput>& written = session_->writeInput();
    const PasswordFields sent = written ? PasswordFields{written->LabeledPass2, written->LabeledPass1}
                                        : PasswordFields{setupPage().LabeledPass2->text(), setupPage().LabeledPass1->text()};
    const bool ticked = written ? written->CheckPassword : setupPage().CheckPassword->isChecked();
    const PasswordFields fields = afterNewPasswordReply(sent, ticked);
    if (fields.LabeledPass2 != sent.LabeledPass2)
        setupPage().LabeledPass2->setText(fields.LabeledPass2);
}

void TFormMain::BitBtn1Click()
{
    const ProposalOutcome outcome = recorder->proposeNumber(session_->engine().meterTypeId());
    showNotices(outcome.notices);
    switch (outcome.proposal.kind) {
    case NumberProposal::Kind::NoNumber:
        return;  // nothing to propose, or the query failed: the recorder has said why
    case NumberProposal::Kind::OutOfRange:
        presenter().warning(QStringLiteral("Заводской номер"),
                          QStringLiteral("Следующий номер не помещается в поле номера (от 0 до %1). "
                                         "Номер не изменен.")
                              .arg(FactoryNumberMax));
        return;
    case NumberProposal::Kind::Proposed:
        setupPage().SpinEdit_Number->setValue(outcome.proposal.number);
        marks().setMark(setupPage().SpinEdit_Number, 1);
        return;
    }
}
