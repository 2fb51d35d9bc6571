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
    s.checkIndi = w.setupPage().CheckIndi->isChecked();
    s.checkTime = w.setupPage().CheckTime->isChecked();
    s.checkCorrect = w.setupPage().CheckCorrect->isChecked();
    s.checkPassword = w.setupPage().CheckPassword->isChecked();
    s.checkShedule = w.setupPage().CheckShedule->isChecked();
    s.checkOneTarif = w.setupPage().CheckOneTarif->isChecked();
    // What the program decoded comes from the session; what the operator set, from the
    // controls.
    const MeterData& meter = w.session().data();
    s.number = w.setupPage().SpinEdit_Number->value();
    s.version = meter.identity ? meter.identity->versionText : QString();
    s.operatingSeconds = meter.OperatingSeconds;
    s.nCorrectText = meter.counters ? meter.counters->correctionCountText : QString();
    s.displaySet = {w.setupPage().CheckBox1->isChecked(), w.setupPage().CheckBox2->isChecked(), w.setupPage().CheckBox3->isChecked(),
                    w.setupPage().CheckBox4->isChecked()};
    s.date = w.setupPage().DatePicker->date();
    s.time = w.setupPage().TimePicker->time();
    s.summer = w.setupPage().CheckBoxClock->isChecked();
    s.correction = w.setupPage().SpinClock->value();
    s.password = w.setupPage().LabeledPass1->text();
    if (meter.readings) {
        s.billingDayTexts = meter.readings->billingText;
        s.currentTexts = meter.readings->currentText;
    }
    for (int zone = 0; zone < 6; ++zone) {
        s.zoneTariffTexts[std::size_t(zone)] = zoneTariffText(w.setupPage().ValueListEditor1, zone);
        s.zoneTimes[std::size_t(zone)] = w.setupPage().Picker_Zone[std::size_t(zone)]->time();
    }
    s.billingDay = w.setupPage().SpinDay->value();
    s.billingHour = w.setupPage().SpinHour->value();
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
