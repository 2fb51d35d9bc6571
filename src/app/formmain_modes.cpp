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
    pages().PageControl1->setTabText(pages().PageControl1->indexOf(pages().TabSheet4),
                             MasterMode ? QStringLiteral("Терминал") : QStringLiteral("Протокол"));
    pages().TabSheet4->setAccessibleName(pages().PageControl1->tabText(pages().PageControl1->indexOf(pages().TabSheet4)));
    for (QSpinBox* box : {setupPage().SpinEdit_Number, setupPage().SpinClock}) {
        box->setReadOnly(!MasterMode);
        setParentBackground(box, !MasterMode);
        // Read-only, the number is a value shown, not a stop for Tab.
        box->setFocusPolicy(MasterMode ? Qt::WheelFocus : Qt::ClickFocus);
    }
    setupPage().BitBtn1->setVisible(MasterMode);
    setupPage().CheckCorrect->setVisible(MasterMode);
    setupPage().CheckCorrect->setChecked(MasterMode);
    logPage().CheckBox_Terminal->setChecked(!MasterMode);
    setupPage().GroupBox3->setVisible(MasterMode);
}

void TFormMain::ShapeForSqlMode()
{
    setPageVisible(pages().PageControl1, pages().TabSheet5, !SqlMode);
    // The reject action exists only with the production database: hiding the action
    // hides its tool button and menu item and switches its key off.
    ActionSpoilage->setVisible(SqlMode);
    Panel5->setVisible(SqlMode && ScannerAllowed);
    ActionOpen->setEnabled(!SqlMode);
    // LabeledDelta and the "Plc-модем" page follow at the end of start-up.
}
