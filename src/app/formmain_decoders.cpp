// Decoding of the poll replies into the window: one handler per function code in the
// engine's dispatch table. The decoders in meter/ compute the values and texts; this
// file only applies them to the controls under the edit-mark rule and the two
// "Не считывать" boxes.
//
// The spin edits, check boxes and LabeledDelta mark themselves on every change, the
// program's own included, so each write below puts the control's mark back as it was
// before the write: a polled value never leaves a mark behind.
#include "app/formmain.h"
#include "app/window_settings.h"
#include "link/frame.h"
#include "meter/drift.h"
#include "meter/poll_replies.h"
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimeEdit>
#include <exception>

namespace {

// Runs `write` on `control` and leaves the control's edit mark as it was.
template <typename Write>
void writeKeepingMark(TFormMain& w, QWidget* control, Write write)
{
    const int mark = w.marks().mark(control);
    write();
    w.marks().setMark(control, mark);
}

// A control the operator may edit: written only while it carries no edit mark.
void setUnmarkedSpin(TFormMain& w, QSpinBox* spin, int value)
{
    // An unchanged value is not set again: every set repaints the field.
    if (w.marks().mark(spin) != 0 || spin->value() == value)
        return;
    spin->setValue(value);  // the control clamps to its range
    w.marks().setMark(spin, 0);
}

// The warnings go to the terminal log; true when the reply carries usable data.
bool report(TFormMain& w, const DecodedReply& r)
{
    for (const QString& line : r.warnings)
        w.terminalWarning(line);
    return !r.tooShort;
}

void identificationReply(TFormMain& w, const QByteArray& reply)
{
    const IdentificationReply r = decodeIdentification(reply);
    if (!report(w, r))
        return;
    w.setupPage().LabeledVersion->setText(r.versionText);
    w.setupPage().EditType->setText(r.typeName);
    w.meter().engine->MeterTypeId = r.meterTypeId;
    if (r.clearsMeterData) {
        // Only the three-tariff meter is served: any other shows just its type, and
        // the poll cycle shrinks to the identification request.
        w.ClearMeterData();
        w.setupPage().EditType->setText(r.typeName);
    }
}

void numberReply(TFormMain& w, const QByteArray& reply)
{
    const NumberReply r = decodeNumber(reply);
    if (!report(w, r))
        return;
    w.meter().ReadNumber = r.number;
    w.meterNumberSeen(r.number);
    QSpinBox* field = w.setupPage().SpinEdit_Number;
    if (w.marks().mark(field) != 0)
        return;  // the operator's number stays
    const int before = field->value();
    // 24 bits; the control clamps to its range. An unchanged number is not set again:
    // every set repaints the field, and the number comes in every poll cycle.
    if (static_cast<qint64>(r.number) != before)
        field->setValue(static_cast<int>(r.number));
    // A meter without a number may be numbered by the operator.
    const bool unnumbered = field->value() == 0;
    field->setEnabled(unnumbered);
    w.setupPage().BitBtn1->setEnabled(unnumbered);
    w.marks().setMark(field, 0);
    // LastSettingTime for the number now shown. A failing query must not stop the rest
    // of the reply's handling: the date is then unknown, so no drift is measured
    // against another meter's date.
    if (field->value() != before)
        w.fetchLastProgramming(field->value());
}

void clockReply(TFormMain& w, const QByteArray& reply)
{
    const ClockReply r = decodeClock(reply);
    if (!report(w, r))
        return;
    writeKeepingMark(w, w.setupPage().LabeledDelta, [&] { w.setupPage().LabeledDelta->clear(); });
    if (r.clockText)
        w.setupPage().LabeledCurTime->setText(*r.clockText);
    if (w.modes().SqlMode && r.canSampleDrift()) {
        const DriftUpdate drift = updateDrift(r.meterDateTime(), w.seams().now(), w.meter().LastSettingTime, w.meter().DriftSum, w.meter().DriftCount);
        if (drift.sampled) {
            w.meter().DriftSum = drift.sum;
            w.meter().DriftCount = drift.count;
            writeKeepingMark(w, w.setupPage().LabeledDelta, [&] { w.setupPage().LabeledDelta->setText(drift.text); });
        }
    }
    writeKeepingMark(w, w.setupPage().CheckSummer, [&] { w.setupPage().CheckSummer->setChecked(r.summerTime); });
    if (r.status != w.meter().StatusByte) {
        w.setupPage().Memo1->setPlainText(r.statusLines.join(u'\n'));
        w.meter().StatusByte = r.status;
    }
}

void correctionReply(TFormMain& w, const QByteArray& reply)
{
    const CorrectionReply r = decodeCorrection(reply);
    if (report(w, r))
        setUnmarkedSpin(w, w.setupPage().SpinClock, r.correction);
}

void scheduleReply(TFormMain& w, const QByteArray& reply)
{
    if (w.setupPage().CheckReadTarif->isChecked())
        return;
    const ScheduleReply r = decodeSchedule(reply);
    if (!report(w, r))
        return;
    w.setupPage().CheckOneTarif->setChecked(r.oneTariff);
    if (!r.hasZones)
        return;
    for (int z = 0; z < 6; ++z) {
        const ScheduleReplyZone& zone = r.zones[z];
        setZoneTariffText(w.setupPage().ValueListEditor1, z, QString::number(zone.tariff));
        if (!zone.startValid)
            continue;  // reported among the warnings; the picker keeps its time
        // A start time from the meter is not an operator's edit: the zone ordering
        // that follows a picker's change must not run for it.
        QTimeEdit* picker = w.setupPage().Picker_Zone[z];
        const QSignalBlocker quiet(picker);
        w.setPickerTime(picker, zone.start);
    }
}

void plcAddressReply(TFormMain& w, const QByteArray& reply)
{
    const PlcAddressReply r = decodePlcAddress(reply);
    if (!report(w, r))
        return;
    w.plcPage().EditGroup->setText(QString::number(r.group));
    w.plcPage().EditAddress->setText(QString::number(r.address));
}

void displaySetReply(TFormMain& w, const QByteArray& reply)
{
    if (w.setupPage().CheckNoIndi->isChecked())
        return;
    const DisplaySetReply r = decodeDisplaySet(reply);
    if (!report(w, r))
        return;
    const std::array<QCheckBox*, 4> boxes{w.setupPage().CheckBox1, w.setupPage().CheckBox2, w.setupPage().CheckBox3, w.setupPage().CheckBox4};
    for (QCheckBox* box : boxes) {
        if (w.marks().mark(box) != 0)
            return;  // the operator is choosing the set: leave all four alone
    }
    for (int i = 0; i < 4; ++i)
        boxes[i]->setChecked(r.checkBoxes[i]);
    for (QCheckBox* box : boxes)
        w.marks().setMark(box, 0);
}

void readingsReply(TFormMain& w, const QByteArray& reply)
{
    const ReadingsReply r = decodeReadings(reply);
    if (!report(w, r))
        return;
    const std::array<QLineEdit*, 3> current{w.setupPage().EditTariff1, w.setupPage().EditTariff2, w.setupPage().EditTariff3};
    const std::array<QLineEdit*, 3> billing{w.setupPage().LabeledTariff1, w.setupPage().LabeledTariff2, w.setupPage().LabeledTariff3};
    for (int t = 0; t < 3; ++t) {
        current[t]->setText(r.currentText[t]);
        billing[t]->setText(r.billingText[t]);  // empty when the reply has no billing-day part
    }
}

void countersReply(TFormMain& w, const QByteArray& reply)
{
    const CountersReply r = decodeCounters(reply);
    if (!report(w, r))
        return;
    w.meter().OperatingSeconds = r.operatingSeconds;
    w.setupPage().LabeledOff->setText(r.operatingText);
    w.setupPage().LabeledNCorrect->setText(r.correctionCountText);
}

void billingReply(TFormMain& w, const QByteArray& reply)
{
    if (w.setupPage().CheckReadTarif->isChecked())
        return;
    const BillingReply r = decodeBilling(reply);
    if (!report(w, r))
        return;
    setUnmarkedSpin(w, w.setupPage().SpinDay, r.day);
    setUnmarkedSpin(w, w.setupPage().SpinHour, r.hour);
}

} // namespace

void TFormMain::InstallReplyHandlers()
{
    using Handler = void (*)(TFormMain&, const QByteArray&);
    const std::pair<std::uint8_t, Handler> handlers[] = {
        {FnIdentification, identificationReply}, {FnReadNumber, numberReply},
        {FnReadClock, clockReply},                {FnReadCorrection, correctionReply},
        {FnReadSchedule, scheduleReply},          {FnReadPlcAddress, plcAddressReply},
        {FnReadDisplay, displaySetReply},         {FnReadReadings, readingsReply},
        {FnReadCounters, countersReply},          {FnReadBilling, billingReply},
    };
    // No structured binding here: clang before 16 cannot capture one in a lambda.
    for (const auto& entry : handlers) {
        const Handler handler = entry.second;
        meter().engine->dispatch.setHandler(entry.first, [this, handler](const QByteArray& reply) { handler(*this, reply); });
    }
    meter().engine->dispatch.setHandler(FnNewPassword, [this](const QByteArray& reply) {
        writeAcknowledged(FnNewPassword);
        PasswordReply(reply);
    });
    // Write acknowledgements carry nothing, but say what the meter has taken.
    for (std::uint8_t code : {FnWriteNumber, FnWriteClock, FnWriteCorrection, FnWriteSchedule, FnWritePlcAddress,
                              FnWriteDisplay, FnWriteRoute, FnWriteBilling, FnResetBilling})
        meter().engine->dispatch.setHandler(code, [this, code](const QByteArray&) { writeAcknowledged(code); });
    meter().engine->dispatch.setHandler(FnReadRoute, [this](const QByteArray& reply) { RouteReply(reply); });
    meter().engine->dispatch.setHandler(FnReadAnnualJournal, [this](const QByteArray& reply) { JournalReply(reply); });
    meter().engine->dispatch.setHandler(FnReadConsumptionJournal, [this](const QByteArray& reply) { DiaryReply(reply); });
}
