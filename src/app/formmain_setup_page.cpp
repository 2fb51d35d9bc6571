// The "Установка" page: seven group boxes at fixed positions. This file holds the page,
// " О счетчике ", " Статус : " and the readings; the other groups have files of their own.
#include "app/formmain.h"
#include "app/formmain_widgets.h"
#include "app/labeled_edit.h"
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>

using namespace formmain;

QWidget* TFormMain::createSetupPage()
{
    // The page widget is created without a parent and returned to the caller. Each group below is
    // made its child, so the groups must be created after it. Their placement comes from each
    // group's own fixed rectangle, not from the order of the calls.
    TabSheet1 = new QWidget;
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    TabSheet1->setAccessibleName(QStringLiteral("Установка"));
    createMeterGroup(TabSheet1);
    createStatusGroup(TabSheet1);
    createCalendarGroup(TabSheet1);
    createWriteGroup(TabSheet1);
    createCountsGroup(TabSheet1);
    createScheduleGroup(TabSheet1);
    createDisplayGroup(TabSheet1);
    return TabSheet1;
}

void TFormMain::createMeterGroup(QWidget* page)
{
    GroupBox1 = group(page, "GroupBox1", QStringLiteral(" О счетчике "), QRect(8, 8, 201, 209));
    // Each row is a label and an edit. The label runs from x 6 to two pixels short of editX, and
    // the edit runs from editX to x 195, six pixels inside the group's right edge. For editX 50,
    // the label is 42 wide (6..48) and the edit 145 wide (50..195). The row's label is handed back
    // through labelOut so its member can be set.
    auto row = [this](const char* name, const QString& caption, int y, int editX, QLabel** labelOut) {
        LabeledEdit* edit = labeledEdit(GroupBox1, name, caption, QRect(6, y, editX - 8, 20),
                                        QRect(editX, y, 195 - editX, 20));
        showsMeterData(edit);
        *labelOut = edit->label();
        return edit;
    };
    // Rows stand 24 pixels apart, from y 18 to y 186; the check box at 42 and the factory number
    // at 66 fill their slots without the helper.
    LabeledCurTime = row("LabeledCurTime", QStringLiteral("Время : "), 18, 50, &LabeledCurTimeLabel);
    CheckSummer = check(GroupBox1, "CheckSummer", QStringLiteral("Автопереход на летнее время"), QRect(6, 42, 189, 20));
    CheckSummer->setEnabled(false);

    LabelNumber = label(GroupBox1, "LabelNumber", QStringLiteral("Заводской № :"), QRect(6, 66, 82, 20));
    // The factory number spin runs from 0 to 131071 and starts at 0. Its right end is at x 168,
    // just left of the "+" button at x 171.
    SpinEdit_Number = spin(GroupBox1, "SpinEdit_Number", 0, 131071, 0, QRect(88, 66, 80, 20));
    attachLabel(LabelNumber, SpinEdit_Number);
    BitBtn1 = button(GroupBox1, "BitBtn1", QStringLiteral("+"), QRect(171, 65, 24, 22));
    // The caption is only "+", so this name is what a screen reader announces.
    BitBtn1->setAccessibleName(QStringLiteral("Следующий номер"));

    LabeledVersion = row("LabeledVersion", QStringLiteral("Версия ПО : "), 90, 124, &LabeledVersionLabel);
    EditType = row("EditType", QStringLiteral("Тип прибора : "), 114, 88, &EditTypeLabel);
    LabeledNCorrect = row("LabeledNCorrect", QStringLiteral("Счетчик коррекций : "), 138, 124, &LabeledNCorrectLabel);
    LabeledOff = row("LabeledOff", QStringLiteral("Счетчик работы : "), 162, 124, &LabeledOffLabel);
    LabeledDelta = row("LabeledDelta", QStringLiteral("Уход за сутки (сек.) : "), 186, 124, &LabeledDeltaLabel);
    // The drift row keeps its slot at y 186 but starts hidden.
    LabeledDelta->setVisible(false);
}

void TFormMain::createStatusGroup(QWidget* page)
{
    GroupStatus = group(page, "GroupStatus", QStringLiteral(" Статус : "), QRect(8, 220, 201, 101));
    Memo1 = new QPlainTextEdit(GroupStatus);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(6, 18, 189, 77);
    // The box only shows text, and its scroll bar stays visible even when the text fits.
    Memo1->setReadOnly(true);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setAccessibleName(QStringLiteral("Статус"));
    QPalette palette = Memo1->palette();
    palette.setColor(QPalette::Base, QColor(255, 251, 240));  // cream
    palette.setColor(QPalette::Text, QColor(128, 0, 0));      // maroon
    Memo1->setPalette(palette);
}

void TFormMain::createCountsGroup(QWidget* page)
{
    GroupBoxCounts = group(page, "GroupBoxCounts", QStringLiteral(" Показания (на расч. день/тек.) : "),
                           QRect(440, 8, 177, 105));
    const char* billingNames[] = {"LabeledTariff1", "LabeledTariff2", "LabeledTariff3"};
    const char* currentNames[] = {"EditTariff1", "EditTariff2", "EditTariff3"};
    QLineEdit* billing[3];
    QLineEdit* current[3];
    QLabel* labels[3];
    for (int i = 0; i < 3; ++i) {
        // There are three rows 26 pixels apart (y 22, 48, 74). In each row, the labeled edit holds
        // the billing-day value and the bare edit beside it holds the current one, as the group
        // caption says.
        const int y = 22 + i * 26;
        const QString caption = QStringLiteral("%1-й тариф ").arg(i + 1);
        LabeledEdit* edit = labeledEdit(GroupBoxCounts, billingNames[i], caption, QRect(6, y, 56, 20), QRect(62, y, 54, 20));
        showsMeterData(edit);
        billing[i] = edit;
        labels[i] = edit->label();
        current[i] = new QLineEdit(GroupBoxCounts);
        current[i]->setObjectName(QLatin1String(currentNames[i]));
        current[i]->setGeometry(118, y, 53, 20);
        // The current edit has no label of its own, so its accessible name is built from the row
        // caption, for example "1-й тариф, текущие".
        current[i]->setAccessibleName(caption.trimmed() + QStringLiteral(", текущие"));
        showsMeterData(current[i]);
    }
    LabeledTariff1 = billing[0];
    LabeledTariff2 = billing[1];
    LabeledTariff3 = billing[2];
    LabeledTariff1Label = labels[0];
    LabeledTariff2Label = labels[1];
    LabeledTariff3Label = labels[2];
    EditTariff1 = current[0];
    EditTariff2 = current[1];
    EditTariff3 = current[2];
}
