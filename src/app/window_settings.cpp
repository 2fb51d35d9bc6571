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

WrittenSettings writtenSettingsOf(const TFormMain& w)
{
    WrittenSettings s;
    s.checkIndi = w.CheckIndi->isChecked();
    s.checkTime = w.CheckTime->isChecked();
    s.checkCorrect = w.CheckCorrect->isChecked();
    s.checkPassword = w.CheckPassword->isChecked();
    s.checkShedule = w.CheckShedule->isChecked();
    s.checkOneTarif = w.CheckOneTarif->isChecked();
    // What the program decoded comes from the session; what the operator set, from the
    // controls.
    const MeterData& meter = w.session().data();
    s.number = w.SpinEdit_Number->value();
    s.version = meter.identity ? meter.identity->versionText : QString();
    s.operatingSeconds = meter.OperatingSeconds;
    s.nCorrectText = meter.counters ? meter.counters->correctionCountText : QString();
    s.displaySet = {w.CheckBox1->isChecked(), w.CheckBox2->isChecked(), w.CheckBox3->isChecked(),
                    w.CheckBox4->isChecked()};
    s.date = w.DatePicker->date();
    s.time = w.TimePicker->time();
    s.summer = w.CheckBoxClock->isChecked();
    s.correction = w.SpinClock->value();
    s.password = w.LabeledPass1->text();
    if (meter.readings) {
        s.billingDayTexts = meter.readings->billingText;
        s.currentTexts = meter.readings->currentText;
    }
    for (int zone = 0; zone < 6; ++zone) {
        s.zoneTariffTexts[std::size_t(zone)] = zoneTariffText(w.ValueListEditor1, zone);
        s.zoneTimes[std::size_t(zone)] = w.Picker_Zone[std::size_t(zone)]->time();
    }
    s.billingDay = w.SpinDay->value();
    s.billingHour = w.SpinHour->value();
    return s;
}

QString zoneTariffText(const QTableWidget* editor, int zone)
{
    const int row = zoneRow(editor, zone);
    const QTableWidgetItem* item = row < 0 ? nullptr : editor->item(row, 1);
    return item ? item->text() : QString();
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
