#include "app/window_settings.h"
#include "app/formmain.h"
#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimeEdit>

namespace {

// The row of the zone table whose key is the zone's digit; -1 when there is none.
int zoneRow(const QTableWidget* editor, int zone)
{
    const QString key = QString::number(zone);
    for (int row = 0; row < editor->rowCount(); ++row)
        if (const QTableWidgetItem* item = editor->item(row, 0); item && item->text() == key)
            return row;
    return -1;
}

} // namespace

WrittenSettings writtenSettingsOf(const SettingsWriteInput& in, const MeterData& meter)
{
    WrittenSettings s;
    s.checkIndi = in.CheckIndi;
    s.checkTime = in.CheckTime;
    s.checkCorrect = in.CheckCorrect;
    s.checkPassword = in.CheckPassword;
    s.checkShedule = in.CheckShedule;
    s.checkOneTarif = in.CheckOneTarif;
    // The number written, or else the meter's own as it reported it (the field's range
    // may be smaller than the meter's).
    s.number = in.SpinEdit_NumberMarked ? qint64(in.SpinEdit_Number) : qint64(meter.ReadNumber);
    s.version = meter.identity ? meter.identity->versionText : QString();
    s.operatingSeconds = meter.OperatingSeconds;
    s.nCorrectText = meter.counters ? meter.counters->correctionCountText : QString();
    s.displaySet = {in.CheckBox1, in.CheckBox2, in.CheckBox3, in.CheckBox4};
    s.date = in.DatePicker;
    s.time = in.TimePicker;
    s.summer = in.CheckBoxClock;
    s.correction = in.SpinClock;
    s.password = in.LabeledPass1;
    if (meter.readings) {
        s.billingDayTexts = meter.readings->billingText;
        s.currentTexts = meter.readings->currentText;
    }
    for (int zone = 0; zone < ZoneCount; ++zone) {
        // The tariffs were read from the table only for a schedule of zones, the one
        // case in which they are recorded.
        s.zoneTariffTexts[std::size_t(zone)] = QString::number(in.zones[zone].tariff);
        s.zoneTimes[std::size_t(zone)] = in.zones[zone].start;
    }
    s.billingDay = in.SpinDay;
    s.billingHour = in.SpinHour;
    return s;
}

void setZoneTariffText(QTableWidget* editor, int zone, const QString& text)
{
    int row = zoneRow(editor, zone);
    if (row < 0) {
        row = editor->rowCount();
        editor->insertRow(row);
        auto* key = new QTableWidgetItem(QString::number(zone));
        key->setFlags(Qt::ItemIsEnabled);
        editor->setItem(row, 0, key);
    }
    if (QTableWidgetItem* item = editor->item(row, 1))
        item->setText(text);
    else
        editor->setItem(row, 1, new QTableWidgetItem(text));
}
