// Window shaping by the two operating modes.
#include "app/formmain.h"
#include "app/labeled_edit.h"
#include "app/page_visibility.h"
#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>

void TFormMain::ShapeForMasterMode()
{
    PageControl1->setTabText(PageControl1->indexOf(TabSheet4),
                             MasterMode ? QStringLiteral("Терминал") : QStringLiteral("Протокол"));
    TabSheet4->setAccessibleName(PageControl1->tabText(PageControl1->indexOf(TabSheet4)));
    for (QSpinBox* box : {SpinEdit_Number, SpinClock}) {
        box->setReadOnly(!MasterMode);
        setParentBackground(box, !MasterMode);
        // Read-only, the number is a value shown, not a stop for Tab.
        box->setFocusPolicy(MasterMode ? Qt::WheelFocus : Qt::ClickFocus);
    }
    BitBtn1->setVisible(MasterMode);
    CheckCorrect->setVisible(MasterMode);
    CheckCorrect->setChecked(MasterMode);
    CheckBox_Terminal->setChecked(!MasterMode);
    GroupBox3->setVisible(MasterMode);
}

void TFormMain::ShapeForSqlMode()
{
    setPageVisible(PageControl1, TabSheet5, !SqlMode);
    // The reject action exists only with the production database: hiding the action
    // hides its tool button and menu item and switches its key off.
    ActionSpoilage->setVisible(SqlMode);
    Panel5->setVisible(SqlMode && ScannerAllowed);
    ActionOpen->setEnabled(!SqlMode);
    // LabeledDelta and the "Plc-модем" page follow at the end of start-up.
}
