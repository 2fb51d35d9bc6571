// The "Установка" page and its groups " О счетчике ", " Статус : " and the readings.
#include "app/pages/setup_page.h"
#include "app/formmain_widgets.h"
#include "app/labeled_edit.h"
#include "app/plain_text.h"
#include "meter/meter_format.h"
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <limits>

using namespace formmain;

namespace {

// The widest texts of the meter-data fields.
QStringList widestClock()
{
    // A single sample clock text gives the width that LabeledCurTime is sized to.
    return {clockText(QDate(2028, 12, 28), QTime(23, 58, 58))};
}

QStringList widestReading()
{
    // Both ends of the signed 32-bit range are offered: the minimum carries a minus sign, and the
    // maximum has a different digit mix. The reading fields are sized to whichever of them comes
    // out wider.
    return {energyText(std::numeric_limits<std::int32_t>::min()), energyText(std::numeric_limits<std::int32_t>::max())};
}

QStringList widestTypeName()
{
    QStringList names;
    // Six copies of each hex digit, "000000" through "FFFFFF", give sixteen candidates, because
    // which character is widest depends on the font.
    for (QChar digit : QStringLiteral("0123456789ABCDEF"))
        names << QString(6, digit);
    return names;
}

} // namespace

SetupPage::SetupPage(const QDateTime& current, QAction* countCorrect, QWidget* parent)
    : QWidget(parent), countCorrect_(countCorrect)
{
    setObjectName(QStringLiteral("TabSheet1"));
    setAccessibleName(QStringLiteral("Установка"));
    // The groups are created first, because the layout code below adds their boxes. The wire calls
    // come last because they connect controls that the create calls made.
    createMeterGroup();
    createStatusGroup();
    createCalendarGroup(current, countCorrect);
    createWriteGroup();
    createCountsGroup();
    createScheduleGroup();
    createDisplayGroup();

    // Left: the meter and its status; beside them the calendar and the write settings;
    // the display set under both. Right: the readings and the schedule.
    auto* meterColumn = new QVBoxLayout;
    meterColumn->addWidget(GroupBox1);
    meterColumn->addWidget(GroupStatus, 1);
    auto* writeColumn = new QVBoxLayout;
    writeColumn->addWidget(GroupCalendar);
    writeColumn->addWidget(GroupBox2, 1);
    auto* columns = new QHBoxLayout;
    columns->addLayout(meterColumn);
    columns->addLayout(writeColumn);
    auto* left = new QVBoxLayout;
    left->addLayout(columns, 1);
    left->addWidget(GroupBox4);
    auto* right = new QVBoxLayout;
    right->addWidget(GroupBoxCounts);
    right->addWidget(GroupSchedule, 1);
    auto* page = new QHBoxLayout;
    page->addLayout(left, 1);
    page->addLayout(right);
    // The notice sits above the whole page and stays hidden until setLocked gets a non-empty
    // reason.
    LockNotice = plainLabel(new QLabel(this));
    LockNotice->setObjectName(QStringLiteral("LockNotice"));
    LockNotice->setAccessibleName(QStringLiteral("Установки заблокированы"));
    LockNotice->setWordWrap(true);
    LockNotice->setFrameShape(QFrame::StyledPanel);
    LockNotice->hide();
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(LockNotice);
    outer->addLayout(page, 1);

    connect(BitBtn1, &QPushButton::clicked, this, &SetupPage::nextNumberAsked);
    wirePasswordFields();
    wireScheduleEditor();
    wireCorrection();
    wireEditMarks();
}

void SetupPage::setLocked(const QString& why)
{
    // Only the four groups holding settings to write are disabled. GroupBox1, GroupStatus and
    // GroupBoxCounts stay enabled, so the meter's values remain readable. An empty reason
    // re-enables the four groups and hides the notice.
    for (QWidget* group : {static_cast<QWidget*>(GroupCalendar), static_cast<QWidget*>(GroupBox2),
                           static_cast<QWidget*>(GroupBox4), static_cast<QWidget*>(GroupSchedule)})
        group->setEnabled(why.isEmpty());
    LockNotice->setText(why);
    LockNotice->setAccessibleDescription(why);
    LockNotice->setVisible(!why.isEmpty());
}

void SetupPage::shapeForMasterMode(bool master)
{
    for (QSpinBox* box : {SpinEdit_Number, SpinClock}) {
        // Outside master mode both the number and SpinClock become read-only displays; in master
        // mode they are editable again.
        box->setReadOnly(!master);
        setParentBackground(box, !master);
        // Read-only, the number is a value shown, not a stop for Tab.
        box->setFocusPolicy(master ? Qt::WheelFocus : Qt::ClickFocus);
    }
    BitBtn1->setVisible(master);
    CheckCorrect->setVisible(master);
    // CheckCorrect follows the mode: it is shown and ticked in master mode, hidden and unticked
    // otherwise.
    CheckCorrect->setChecked(master);
    GroupBox3->setVisible(master);
}

void SetupPage::showDrift(bool shown)
{
    LabeledDelta->setVisible(shown);
}

void SetupPage::createMeterGroup()
{
    GroupBox1 = group(this, "GroupBox1", QStringLiteral(" О счетчике "));
    auto* grid = new QGridLayout(GroupBox1);
    grid->setColumnStretch(1, 1);
    // Each call makes a labelled meter-data field sized to its widest texts and appends it as the
    // next grid row, so rows appear in call order.
    auto row = [grid, this](const char* name, const QString& caption, const QStringList& widest) {
        LabeledEdit* edit = labeledEdit(GroupBox1, name, caption);
        showsMeterData(edit, widest);
        addRow(grid, edit->label(), edit, 2);
        return edit;
    };
    LabeledCurTime = row("LabeledCurTime", QStringLiteral("Время : "), widestClock());
    CheckSummer = check(GroupBox1, "CheckSummer", QStringLiteral("Автопереход на летнее время"));
    CheckSummer->setEnabled(false);
    // rowCount() is the next free row, so the checkbox spans all three columns below the time row.
    grid->addWidget(CheckSummer, grid->rowCount(), 0, 1, 3);

    LabelNumber = label(GroupBox1, "LabelNumber", QStringLiteral("Заводской № :"));
    // The spin holds 0..131071; a meter number outside that range is reported through
    // LabelNumberRange instead.
    SpinEdit_Number = spin(GroupBox1, "SpinEdit_Number", 0, 131071, 0);
    attachLabel(LabelNumber, SpinEdit_Number);
    BitBtn1 = button(GroupBox1, "BitBtn1", QStringLiteral("+"));
    BitBtn1->setAccessibleName(QStringLiteral("Следующий номер"));
    // A square button beside the number, as tall as the field.
    BitBtn1->setFixedWidth(BitBtn1->fontMetrics().height() + 10);
    addRow(grid, LabelNumber, SpinEdit_Number);
    // rowCount() - 1 is the row addRow just filled, so "+" lands in column 2 beside the number.
    grid->addWidget(BitBtn1, grid->rowCount() - 1, 2);
    // Shown only for a meter whose number the field cannot hold.
    LabelNumberRange = label(GroupBox1, "LabelNumberRange", QString());
    LabelNumberRange->setAccessibleName(QStringLiteral("Номер счетчика вне поля"));
    LabelNumberRange->setWordWrap(true);
    LabelNumberRange->setVisible(false);
    grid->addWidget(LabelNumberRange, grid->rowCount(), 0, 1, 3);

    LabeledVersion = row("LabeledVersion", QStringLiteral("Версия ПО : "), {versionText(255, 255)});
    EditType = row("EditType", QStringLiteral("Тип прибора : "), widestTypeName());
    LabeledNCorrect = row("LabeledNCorrect", QStringLiteral("Счетчик коррекций : "), {QStringLiteral("255")});
    LabeledOff = row("LabeledOff", QStringLiteral("Счетчик работы : "),
                     {operatingTimeText(std::numeric_limits<std::uint32_t>::max())});
    // A drift beyond a day per day means a clock that does not run; five digits hold it.
    LabeledDelta = row("LabeledDelta", QStringLiteral("Уход за сутки (сек.) : "), {driftText(-99999)});
    LabeledDelta->setVisible(false);
    // An empty stretching row after the last field keeps the rows packed at the top of the group.
    grid->setRowStretch(grid->rowCount(), 1);
}

void SetupPage::createStatusGroup()
{
    GroupStatus = group(this, "GroupStatus", QStringLiteral(" Статус : "));
    Memo1 = new QPlainTextEdit(GroupStatus);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setAccessibleName(QStringLiteral("Статус"));
    Memo1->setFocusPolicy(Qt::ClickFocus);
    // Room for the status lines without scrolling.
    Memo1->setMinimumHeight(Memo1->fontMetrics().lineSpacing() * 4 + 2 * Memo1->frameWidth() + 8);
    QPalette palette = Memo1->palette();
    palette.setColor(QPalette::Base, QColor(255, 251, 240));  // cream
    palette.setColor(QPalette::Text, QColor(128, 0, 0));      // maroon
    Memo1->setPalette(palette);
    auto* layout = new QVBoxLayout(GroupStatus);
    layout->addWidget(Memo1);
}

void SetupPage::createCountsGroup()
{
    GroupBoxCounts = group(this, "GroupBoxCounts", QStringLiteral(" Показания (на расч. день/тек.) : "));
    auto* grid = new QGridLayout(GroupBoxCounts);
    const char* billingNames[] = {"LabeledTariff1", "LabeledTariff2", "LabeledTariff3"};
    const char* currentNames[] = {"EditTariff1", "EditTariff2", "EditTariff3"};
    // Row i holds tariff i + 1: its caption, its billing-day value in column 1 and its current
    // value in column 2.
    for (int i = 0; i < 3; ++i) {
        const QString caption = QStringLiteral("%1-й тариф ").arg(i + 1);
        LabeledEdit* edit = labeledEdit(GroupBoxCounts, billingNames[i], caption);
        showsMeterData(edit, widestReading());
        // Both arrays are indexed by tariff number minus one. The current field's accessible name
        // reuses the caption, trimmed of its trailing space.
        billingReadings[i] = edit;
        auto* current = new QLineEdit(GroupBoxCounts);
        current->setObjectName(QLatin1String(currentNames[i]));
        current->setAccessibleName(caption.trimmed() + QStringLiteral(", текущие"));
        showsMeterData(current, widestReading());
        currentReadings[i] = current;
        grid->addWidget(edit->label(), i, 0);
        grid->addWidget(edit, i, 1);
        grid->addWidget(current, i, 2);
    }
}
