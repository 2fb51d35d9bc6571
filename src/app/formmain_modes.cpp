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
                             modes().MasterMode ? QStringLiteral("Терминал") : QStringLiteral("Протокол"));
    pages().TabSheet4->setAccessibleName(pages().PageControl1->tabText(pages().PageControl1->indexOf(pages().TabSheet4)));
    setupPage().shapeForMasterMode(modes().MasterMode);
    logPage().CheckBox_Terminal->setChecked(!modes().MasterMode);
}

void TFormMain::ShapeForSqlMode()
{
    setPageVisible(pages().PageControl1, pages().TabSheet5, !modes().SqlMode);
    // The reject action exists only with the production database: hiding the action
    // hides its tool button and menu item and switches its key off.
    actionList().ActionSpoilage->setVisible(modes().SqlMode);
    toolBar().Panel5->setVisible(modes().SqlMode && modes().ScannerAllowed);
    actionList().ActionOpen->setEnabled(!modes().SqlMode);
    // LabeledDelta and the "Plc-модем" page follow at the end of start-up.
}
