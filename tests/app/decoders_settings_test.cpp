// Correction, schedule, billing day, display set, PLC address, readings and counters
// applied to the main window; too-short replies.
#include "page_drivers.h"
#include "decoders_fixture.h"
#include <QSignalSpy>
#include "setup_page_driver.h"

namespace {

// Every value the window shows, for "nothing changed" checks.
QStringList shownValues(TFormMain& w)
{
    QStringList out;
    for (QLineEdit* e : w.findChildren<QLineEdit*>())
        out << e->objectName() + '=' + e->text();
    for (QAbstractButton* b : w.findChildren<QAbstractButton*>())
        out << b->objectName() + '=' + QString::number(b->isChecked()) + QString::number(b->isEnabled());
    for (QTimeEdit* t : w.findChildren<QTimeEdit*>())
        out << t->objectName() + '=' + t->time().toString();
    // The zone table is added row by row, then the memo text and four session and engine values,
    // so changes outside the widgets are caught too.
    for (int row = 0; row < setupPage(w).ValueListEditor1->rowCount(); ++row)
        out << setupPage(w).ValueListEditor1->item(row, 0)->text() + ':' + setupPage(w).ValueListEditor1->item(row, 1)->text();
    out << setupPage(w).Memo1->toPlainText() << QString::number(w.session().data().ReadNumber) << QString::number(w.session().data().OperatingSeconds)
        << QString::number(w.session().data().StatusByte) << QString::number(w.session().engine().meterTypeId());
    return out;
}

// Produces "column 0:column 1" strings for each row of ValueListEditor1, such as "0:1" for the
// first row carrying tariff 1.
QStringList zoneTariffs(const TFormMain& w)
{
    QStringList out;
    for (int row = 0; row < setupPage(w).ValueListEditor1->rowCount(); ++row)
        out << setupPage(w).ValueListEditor1->item(row, 0)->text() + ':' + setupPage(w).ValueListEditor1->item(row, 1)->text();
    return out;
}

} // namespace

TEST(DecodersCorrection, SignBitAndTheEditMark)
{
    DecoderWindow f;
    const struct {
        const char* payload;
        int value;
    } cases[] = {{"3F", 31}, {"1F", -31}, {"20", 0}, {"25", 5}, {"C5", -5}};
    for (const auto& c : cases) {
        f.reply(FnReadCorrection, c.payload);
        EXPECT_EQ(setupPage(*f.w).SpinClock->value(), c.value) << c.payload;
        // A decoded value leaves the control unmarked, so it still counts as not changed by the
        // operator.
        EXPECT_EQ(f.mark(setupPage(*f.w).SpinClock), 0) << c.payload;
    }
    // setValue marks the spin box, and a marked control is not overwritten: 3F, which gave 31
    // above, now leaves 12.
    setupPage(*f.w).SpinClock->setValue(12);  // the operator's (or the computed) correction
    f.reply(FnReadCorrection, "3F");
    EXPECT_EQ(setupPage(*f.w).SpinClock->value(), 12);
}

TEST(DecodersSchedule, NotReadWhileNotToBeRead)
{
    DecoderWindow f;
    // With CheckReadTarif ticked, schedule and billing replies are not decoded at all.
    ASSERT_TRUE(setupPage(*f.w).CheckReadTarif->isChecked());  // the default
    const QStringList before = shownValues(*f.w);
    f.reply(FnReadSchedule, "");
    f.reply(FnReadSchedule, "01 24 00 02 07 00 03 09 15 02 12 00 03 18 45 01 22 00");
    f.reply(FnReadBilling, "15 20");
    EXPECT_EQ(shownValues(*f.w), before);
    // Nothing is written to the terminal either: the second reply holds a 24:00 start that would
    // otherwise be reported.
    EXPECT_TRUE(f.terminal().isEmpty());
}

TEST(DecodersSchedule, OneTariffReplyLeavesTheZones)
{
    DecoderWindow f;
    setupPage(*f.w).CheckReadTarif->setChecked(false);
    const QStringList zones = zoneTariffs(*f.w);
    // An empty schedule payload means a single tariff: CheckOneTarif is ticked while the zone
    // table and the pickers, such as Picker_Zone1 at 06:30, keep what they showed.
    f.reply(FnReadSchedule, "");
    EXPECT_TRUE(setupPage(*f.w).CheckOneTarif->isChecked());
    EXPECT_EQ(zoneTariffs(*f.w), zones);
    EXPECT_EQ(setupPage(*f.w).Picker_Zone1->time(), QTime(6, 30));

    // A full six-zone reply clears one-tariff mode again.
    f.reply(FnReadSchedule, "01 00 00 02 07 00 03 09 15 02 12 00 03 18 45 01 22 00");
    EXPECT_FALSE(setupPage(*f.w).CheckOneTarif->isChecked());
}

TEST(DecodersSchedule, SixZonesWithABadStartTime)
{
    DecoderWindow f;
    setupPage(*f.w).CheckReadTarif->setChecked(false);
    // Row 5 is removed so the reply must recreate it; the expected table below has six rows again.
    setupPage(*f.w).ValueListEditor1->removeRow(5);  // a missing row is added again
    QList<QSignalSpy*> spies;
    for (QTimeEdit* picker : setupPage(*f.w).Picker_Zone)
        spies << new QSignalSpy(picker, &QTimeEdit::timeChanged);

    // Zone 3 starts at 24:00.
    f.reply(FnReadSchedule, "01 00 00 02 07 00 03 09 15 02 24 00 03 18 45 01 22 00");

    // Each zone is three bytes (tariff, hour, minute); all six tariffs are applied, including zone
    // 3's tariff 2 although its start time is rejected.
    EXPECT_EQ(zoneTariffs(*f.w), QStringList({"0:1", "1:2", "2:3", "3:2", "4:3", "5:1"}));
    // Zone 3 shows 11:30, not a decoded time, because 24:00 is not a valid start; the other five
    // show their decoded starts.
    const QTime starts[6] = {QTime(0, 0), QTime(7, 0), QTime(9, 15), QTime(11, 30), QTime(18, 45), QTime(22, 0)};
    for (int z = 0; z < 6; ++z) {
        EXPECT_EQ(setupPage(*f.w).Picker_Zone[z]->time(), starts[z]) << z;
        // Pickers set by a reply keep the slot mark equal to their index.
        EXPECT_EQ(f.mark(setupPage(*f.w).Picker_Zone[z]), z) << "the zone slot stays";
        // The zone ordering that follows an operator's change must not run.
        EXPECT_EQ(spies[z]->count(), 0) << z;
    }
    // One warning line names the rejected zone by its index, 3, which is the fourth triple.
    EXPECT_EQ(f.terminal(), QStringList{QStringLiteral("Некорректный тариф, зона 3")});
    // The spies were created with new and only the list holds them, so they are deleted here.
    qDeleteAll(spies);
}

TEST(DecodersBilling, ClampedAndEachUnderItsOwnMark)
{
    DecoderWindow f;
    setupPage(*f.w).CheckReadTarif->setChecked(false);
    const struct {
        const char* payload;  // hour, day (BCD)
        int day, hour;
    } cases[] = {{"07 15", 15, 7}, {"15 00", 1, 15}, {"99 45", 31, 23}};
    for (const auto& c : cases) {
        f.reply(FnReadBilling, c.payload);
        EXPECT_EQ(setupPage(*f.w).SpinDay->value(), c.day) << c.payload;
        EXPECT_EQ(setupPage(*f.w).SpinHour->value(), c.hour) << c.payload;
        EXPECT_EQ(f.mark(setupPage(*f.w).SpinDay) + f.mark(setupPage(*f.w).SpinHour), 0) << c.payload;
    }
    // Only SpinHour is marked, so the next reply still sets the day but keeps hour 3; each field
    // is guarded by its own mark.
    setupPage(*f.w).SpinHour->setValue(3);
    f.reply(FnReadBilling, "07 15");
    EXPECT_EQ(setupPage(*f.w).SpinDay->value(), 15);
    EXPECT_EQ(setupPage(*f.w).SpinHour->value(), 3);
}

TEST(DecodersDisplaySet, GuardedByTheBoxAndByAnyMarkOfTheFour)
{
    DecoderWindow f;
    const std::array<QCheckBox*, 4> boxes{setupPage(*f.w).CheckBox1, setupPage(*f.w).CheckBox2, setupPage(*f.w).CheckBox3, setupPage(*f.w).CheckBox4};
    const auto ticks = [&] {
        QString s;
        for (QCheckBox* b : boxes)
            s += b->isChecked() ? '1' : '0';
        return s;
    };
    // While CheckNoIndi is ticked, the display set is not decoded: 0F leaves all four boxes clear.
    ASSERT_TRUE(setupPage(*f.w).CheckNoIndi->isChecked());
    f.reply(FnReadDisplay, "0F");
    EXPECT_EQ(ticks(), "0000");

    setupPage(*f.w).CheckNoIndi->setChecked(false);
    f.reply(FnReadDisplay, "F5");  // bits 4-7 mean nothing
    // The low nibble of F5 is 0101, so bit 0 ticks CheckBox1 and bit 2 ticks CheckBox3, giving
    // "1010".
    EXPECT_EQ(ticks(), "1010");
    for (QCheckBox* b : boxes)
        EXPECT_EQ(f.mark(b), 0);

    // Clicking CheckBox2 ticks and marks it; a mark on any of the four blocks the whole set, so 08
    // is ignored and "1110" remains.
    setupPage(*f.w).CheckBox2->click();  // the operator starts choosing
    f.reply(FnReadDisplay, "08");
    EXPECT_EQ(ticks(), "1110");
}

TEST(DecodersDisplays, AddressReadingsAndCountersAreAlwaysWritten)
{
    DecoderWindow f;
    // Group and address bytes are shown in decimal: 0C is 12 and FF is 255.
    f.reply(FnReadPlcAddress, "0C FF");
    EXPECT_EQ(plcPage(*f.w).EditGroup->text(), "12");
    EXPECT_EQ(plcPage(*f.w).EditAddress->text(), "255");

    // N = 26: current and billing-day readings; 10000 counts are 2.5 kWh.
    f.reply(FnReadReadings, "10 27 00 00  FC FF FF FF  15 CD 5B 07  A0 0F 00 00  00 00 00 00  01 00 00 00");
    const std::array<QLineEdit*, 6> fields{setupPage(*f.w).EditTariff1,    setupPage(*f.w).EditTariff2,    setupPage(*f.w).EditTariff3,
                                           setupPage(*f.w).LabeledTariff1, setupPage(*f.w).LabeledTariff2, setupPage(*f.w).LabeledTariff3};
    const auto texts = [&] {
        QStringList out;
        for (QLineEdit* e : fields)
            out << e->text();
        return out;
    };
    // Values are little-endian signed 32-bit counts at 4000 per kWh, shown with three decimals and
    // a comma: FC FF FF FF is -4, or -0,001, and 15 CD 5B 07 is 123456789, or 30864,197.
    EXPECT_EQ(texts(), QStringList({"2,500", "-0,001", "30864,197", "1,000", "0,000", "0,000"}));
    // N = 14: no billing-day part, its fields are emptied.
    f.reply(FnReadReadings, "20 4E 00 00  00 00 00 00  01 00 00 00");
    // 20 4E 00 00 is 20000 counts, or 5,000; the three billing-day fields are set to empty text.
    EXPECT_EQ(texts(), QStringList({"5,000", "0,000", "0,000", "", "", ""}));

    const struct {
        const char* payload;
        std::uint32_t seconds;
        const char* off;
        const char* corrections;
    } counters[] = {
        {"00 00 00 00 00", 0, "0:00:00", "0"},
        {"8D 0E 00 00 07", 3725, "1:02:05", "7"},
        {"40 7E 05 00 FF", 360000, "100:00:00", "255"},
        {"FF FF FF FF 01", 4294967295u, "1193046:28:15", "1"},
    };
    // Four little-endian bytes of seconds and one count byte: 8D 0E 00 00 is 3725 s, shown as
    // 1:02:05; hours do not wrap at 24, so FF FF FF FF shows 1193046:28:15.
    for (const auto& c : counters) {
        f.reply(FnReadCounters, c.payload);
        EXPECT_EQ(f.w->session().data().OperatingSeconds, c.seconds) << c.payload;
        EXPECT_EQ(setupPage(*f.w).LabeledOff->text(), QString::fromUtf8(c.off)) << c.payload;
        EXPECT_EQ(setupPage(*f.w).LabeledNCorrect->text(), QString::fromUtf8(c.corrections)) << c.payload;
    }
}

TEST(DecodersShortReplies, ChangeNothingButTheWarning)
{
    const struct {
        std::uint8_t code;
        const char* payload;
    } cases[] = {
        {FnIdentification, "05 01 12 80"}, {FnReadNumber, "67 12"},         {FnReadClock, "07 05 09 05 01 03 24"},
        {FnReadCorrection, ""},            {FnReadPlcAddress, "0C"},        {FnReadDisplay, ""},
        {FnReadReadings, "10 27 00 00 00 00 00 00 00 00 00"},               {FnReadCounters, "8D 0E 00 00"},
        {FnReadBilling, "07"},
    };
    for (const auto& c : cases) {
        // A new window for each case keeps one case's warning out of the next case's terminal.
        DecoderWindow f;
        setupPage(*f.w).CheckReadTarif->setChecked(false);
        setupPage(*f.w).CheckNoIndi->setChecked(false);
        // LabeledDelta gets a text and mark 0, so any overwrite of this unmarked field would show
        // in the comparison.
        setupPage(*f.w).LabeledDelta->setText(QStringLiteral("1,50"));
        setupPage(*f.w).marks().setMark(setupPage(*f.w).LabeledDelta, 0);
        const QStringList before = shownValues(*f.w);
        // Each payload is shorter than its function needs, for example 11 bytes of readings where
        // the shortest reply above has 12.
        f.reply(c.code, c.payload);
        EXPECT_EQ(shownValues(*f.w), before) << int(c.code);
        // Exactly one warning line appears, and nothing shown in the window, in the session data
        // or in the meter type changes.
        EXPECT_EQ(f.terminal(), QStringList{QStringLiteral("Отклик короче требуемого")}) << int(c.code);
    }
}
