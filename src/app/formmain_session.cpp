// The window observes the meter session: what the session decoded is applied to the
// controls under the edit-mark rule, and the session's requests of its operator (the
// terminal log's switch, the "Не считывать" boxes, the password fields) are answered
// from the controls.
//
// The spin edits, check boxes and LabeledDelta mark themselves on every change, the
// program's own included, so each write below puts the control's mark back as it was
// before the write: a polled value never leaves a mark behind.
#include "app/formmain.h"
#include "app/set_if_changed.h"
#include "app/window_settings.h"
#include "link/frame.h"
#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimeEdit>

// The window as the session's operator: the session asks, the controls answer.
class TFormMain::Operator : public SessionOperator {
public:
    explicit Operator(TFormMain& w) : w_(w) {}
    bool terminalEnabled() const override { return w_.terminalEnabled(); }
    bool readsSchedule() const override { return !w_.setupPage().CheckReadTarif->isChecked(); }
    bool readsDisplaySet() const override { return !w_.setupPage().CheckNoIndi->isChecked(); }
    bool measuresDrift() const override { return w_.recorder->measuresDrift(); }
    bool verifiesWrites() const override { return w_.modes().VerifyWrites; }
    QDateTime now() const override { return w_.seams().now(); }
    void refreshPassword(QByteArray& request) override { w_.RefreshPasswordFrame(request); }

private:
    TFormMain& w_;
};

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

void showIdentity(TFormMain& w, const MeterData& m)
{
    setTextIfChanged(w.setupPage().LabeledVersion, m.identity ? m.identity->versionText : QString());
    setTextIfChanged(w.setupPage().EditType, m.identity ? m.identity->typeName : QString());
}

void showNumber(TFormMain& w, std::uint32_t number)
{
    QSpinBox* field = w.setupPage().SpinEdit_Number;
    if (w.marks().mark(field) != 0)
        return;  // the operator's number stays
    const int before = field->value();
    const bool beyond = static_cast<qint64>(number) > field->maximum();
    // 24 bits; the control clamps to its range. An unchanged number is not set again:
    // every set repaints the field, and the number comes in every poll cycle.
    if (static_cast<qint64>(number) != before)
        field->setValue(static_cast<int>(number));
    // A number beyond the field is said beside it: the records and look-ups use the
    // meter's own.
    QLabel* note = w.setupPage().LabelNumberRange;
    const QString noteText = beyond ? QStringLiteral("Номер счетчика %1 не помещается в поле (до %2); записи и "
                                                     "поиск идут по номеру счетчика.")
                                          .arg(number)
                                          .arg(field->maximum())
                                    : QString();
    if (note->text() != noteText)
        note->setText(noteText);
    if (note->isHidden() == beyond)
        note->setVisible(beyond);
    // A meter without a number may be numbered by the operator.
    const bool unnumbered = field->value() == 0;
    field->setEnabled(unnumbered);
    w.setupPage().BitBtn1->setEnabled(unnumbered);
    w.marks().setMark(field, 0);
    // LastSettingTime for the number now shown. A failing query must not stop the rest
    // of the reply's handling: the date is then unknown, so no drift is measured
    // against another meter's date.
    if (field->value() != before)
        w.fetchLastProgramming(static_cast<int>(number));
}

void showClock(TFormMain& w, const MeterData& m)
{
    writeKeepingMark(w, w.setupPage().LabeledDelta, [&] { setTextIfChanged(w.setupPage().LabeledDelta, m.driftText); });
    // A reply with neither a valid date nor a valid time leaves the field as it was.
    if (m.clock->clockText)
        w.tickedTexts().setText(w.setupPage().LabeledCurTime, *m.clock->clockText);
    writeKeepingMark(w, w.setupPage().CheckSummer, [&] { w.setupPage().CheckSummer->setChecked(m.clock->summerTime); });
}

void showSchedule(TFormMain& w, const ScheduleReply& r)
{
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

void showDisplaySet(TFormMain& w, const DisplaySetReply& r)
{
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

void showReadings(TFormMain& w, const ReadingsReply& r)
{
    const std::array<QLineEdit*, 3> current{w.setupPage().EditTariff1, w.setupPage().EditTariff2, w.setupPage().EditTariff3};
    const std::array<QLineEdit*, 3> billing{w.setupPage().LabeledTariff1, w.setupPage().LabeledTariff2, w.setupPage().LabeledTariff3};
    for (int t = 0; t < 3; ++t) {
        setTextIfChanged(current[t], r.currentText[t]);
        setTextIfChanged(billing[t], r.billingText[t]);  // empty when the reply has no billing-day part
    }
}

} // namespace

MeterSession& TFormMain::session()
{
    return *session_;
}

const MeterSession& TFormMain::session() const
{
    return *session_;
}

void TFormMain::createSession()
{
    operator_ = std::make_unique<Operator>(*this);
    session_ = std::make_unique<MeterSession>(*operator_);
    journals_ = std::make_unique<JournalReading>(*session_, [this] { return seams().now().date(); });
}

void TFormMain::ObserveSession()
{
    MeterSession* s = session_.get();
    const MeterData& m = s->data();
    // The engine's requests of its host.
    connect(s, &MeterSession::logLine, this, &TFormMain::appendLogLine);
    connect(s, &MeterSession::requestsSent, this, [this](int count) { setStatusPanel(0, QString::number(count)); });
    connect(s, &MeterSession::lineBreakChanged, this,
            [this](bool received) { setStatusPanel(1, received ? QStringLiteral("Break received") : QString()); });
    // F12 only while the meter is heard; a write's outcome as the indicator's colour.
    connect(s, &MeterSession::writePossible, this, &TFormMain::setSettingEnabled);
    connect(s, &MeterSession::writeOutcomeStands, this, &TFormMain::showIndicator);
    connect(s, &MeterSession::writeOutcomeEnds, this, &TFormMain::hideIndicator);
    connect(s, &MeterSession::pollingStarts, this, [this] { logPage().clear(); });
    connect(s, &MeterSession::writeFinished, this, &TFormMain::recordFinishedWrite);
    connect(s, &MeterSession::writeFailed, this, &TFormMain::showWriteFailure);
    connect(s, &MeterSession::writeStatusChanged, this, &TFormMain::showWriteStatus);
    connect(s, &MeterSession::answeringChanged, this, &TFormMain::meterAnswering);
    connect(s, &MeterSession::queueChange, this, &TFormMain::updateJournalButtons);

    // The meter's data into the controls.
    connect(s, &MeterSession::meterDataCleared, this, &TFormMain::showMeterDataCleared);
    connect(s, &MeterSession::identityChanged, this, [this, &m] { showIdentity(*this, m); });
    connect(s, &MeterSession::numberRead, this, [this](std::uint32_t number) { showNumber(*this, number); });
    connect(s, &MeterSession::clockRead, this, [this, &m] { showClock(*this, m); });
    connect(s, &MeterSession::statusChanged, this,
            [this, &m] { setPlainTextIfChanged(setupPage().Memo1, m.clock->statusLines.join(u'\n')); });
    connect(s, &MeterSession::correctionRead, this, [this, &m] { setUnmarkedSpin(*this, setupPage().SpinClock, *m.correction); });
    connect(s, &MeterSession::scheduleRead, this, [this, &m] { showSchedule(*this, *m.schedule); });
    connect(s, &MeterSession::plcAddressRead, this, [this, &m] {
        plcPage().showAddress(m.plcAddress->group, m.plcAddress->address);
    });
    connect(s, &MeterSession::displaySetRead, this, [this, &m] { showDisplaySet(*this, *m.displaySet); });
    connect(s, &MeterSession::readingsRead, this, [this, &m] { showReadings(*this, *m.readings); });
    connect(s, &MeterSession::countersRead, this, [this, &m] {
        tickedTexts().setText(setupPage().LabeledOff, m.counters->operatingText);
        setTextIfChanged(setupPage().LabeledNCorrect, m.counters->correctionCountText);
    });
    connect(s, &MeterSession::billingRead, this, [this, &m] {
        setUnmarkedSpin(*this, setupPage().SpinDay, m.billing->day);
        setUnmarkedSpin(*this, setupPage().SpinHour, m.billing->hour);
    });
    connect(s, &MeterSession::routeRead, this,
            [this, &m](int index) { plcPage().showRoute(index, *m.routes[std::size_t(index)]); });
    connect(s, &MeterSession::writeAcknowledged, this, [this](std::uint8_t code) {
        if (code == FnNewPassword)
            PasswordReply();
    });
    WireJournals();
}
