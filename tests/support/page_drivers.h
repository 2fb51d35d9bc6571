/*
 * Gives tests typed pointers to the main window's pages and to the controls on them, each looked
 * up by object name through namedChild when a driver is built. A derived driver's pointer fields
 * are filled by their default member initializers in declaration order, after the PageDriver base
 * has set page, so each lookup runs under an already found page. Building a driver throws
 * std::logic_error at the first name that is missing, so a renamed control fails the test at
 * construction, not later as a null pointer.
 */
#pragma once
// What tests need of the main window's pages beyond their public face: each page and its
// controls found by object name (the setup page's driver is setup_page_driver.h).
#include "app/journal_chart.h"
#include "app/pages/database_page.h"
#include "app/pages/journal_exporter.h"
#include "app/pages/journal_page.h"
#include "app/pages/log_page.h"
#include "app/pages/plc_page.h"
#include "page_driver.h"
#include <QCheckBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTreeWidget>
#include <QWidget>

// The window's pages in tab order, under the tab control PageControl1.
struct PagesDriver {
    // PageControl1 is declared before the tab sheets, so it is set here before their initializers
    // dereference it; moving a TabSheet field above it would search under an uninitialized
    // pointer.
    explicit PagesDriver(const QWidget& window) : PageControl1(namedChild<QTabWidget>(window, "PageControl1")) {}
    QTabWidget* PageControl1;
    // QObject::findChild searches recursively by default, so each sheet is found under
    // PageControl1 however deeply the tab widget nests it.
    QWidget* TabSheet1 = namedChild<QWidget>(*PageControl1, "TabSheet1");  // "Установка"
    QWidget* TabSheet6 = namedChild<QWidget>(*PageControl1, "TabSheet6");  // "Plc-модем"
    QWidget* TabSheet3 = namedChild<QWidget>(*PageControl1, "TabSheet3");  // "Журнал"
    QWidget* TabSheet4 = namedChild<QWidget>(*PageControl1, "TabSheet4");  // "Терминал" / "Протокол"
    QWidget* TabSheet5 = namedChild<QWidget>(*PageControl1, "TabSheet5");  // "База данных"
};
// Only pointers are copied out with the driver; they stay usable only while the window and its
// pages exist.
inline PagesDriver pages(const QWidget& window)
{
    return PagesDriver(window);
}

// The log page ("Терминал" / "Протокол").
struct LogPageDriver : PageDriver<LogPage> {
    // The base constructor runs before the field initializers below, so control() already searches
    // under TabSheet4.
    explicit LogPageDriver(const QWidget& window) : PageDriver(window, "TabSheet4") {}
    QCheckBox* CheckBox_Terminal = control<QCheckBox>("CheckBox_Terminal");
    QPlainTextEdit* Memo_Terminal = control<QPlainTextEdit>("Memo_Terminal");
};
inline LogPageDriver logPage(const QWidget& window)
{
    return LogPageDriver(window);
}

// The "Plc-модем" page.
struct PlcPageDriver : PageDriver<PlcPage> {
    explicit PlcPageDriver(const QWidget& window) : PageDriver(window, "TabSheet6") {}
    QGroupBox* GroupBox5 = control<QGroupBox>("GroupBox5");
    QLineEdit* EditGroup = control<QLineEdit>("EditGroup");
    QLineEdit* EditAddress = control<QLineEdit>("EditAddress");
    QSpinBox* SpinGroup = control<QSpinBox>("SpinGroup");
    QSpinBox* SpinAddress = control<QSpinBox>("SpinAddress");
    QPushButton* BtnWriteAddress = control<QPushButton>("BtnWriteAddress");
    QGroupBox* GroupBox13 = control<QGroupBox>("GroupBox13");
    QTableWidget* ListRoute = control<QTableWidget>("ListRoute");
    QSpinBox* SpinRoute = control<QSpinBox>("SpinRoute");
    QPushButton* ButtonDelRoute = control<QPushButton>("ButtonDelRoute");
    QSpinBox* SpinAddr = control<QSpinBox>("SpinAddr");
    QLineEdit* EditNumb = control<QLineEdit>("EditNumb");
    QPushButton* BtnWriteRoute = control<QPushButton>("BtnWriteRoute");
};
inline PlcPageDriver plcPage(const QWidget& window)
{
    return PlcPageDriver(window);
}

// The "База данных" page.
struct DatabasePageDriver : PageDriver<DatabasePage> {
    explicit DatabasePageDriver(const QWidget& window) : PageDriver(window, "TabSheet5") {}
    QSpinBox* SpinFilter = control<QSpinBox>("SpinFilter");
    QDateEdit* DTP1 = control<QDateEdit>("DTP1");
    QDateEdit* DTP2 = control<QDateEdit>("DTP2");
    QLabel* StatusBar2Panel0 = control<QLabel>("StatusBar2Panel0");
    QTableView* DBGrid1 = control<QTableView>("DBGrid1");
};
inline DatabasePageDriver databasePage(const QWidget& window)
{
    return DatabasePageDriver(window);
}

// The "Журнал" page, and the exporter beside it.
struct JournalPageDriver : PageDriver<JournalPage> {
    // The exporter is looked up under the whole window, not under the page, so it need not sit
    // inside TabSheet3.
    explicit JournalPageDriver(const QWidget& window)
        : PageDriver(window, "TabSheet3"), exporter(namedChild<JournalExporter>(window, "JournalExporter"))
    {
    }
    JournalExporter* exporter;
    // TabSheet7 and TabSheet8 below are searched for under the journal page as a whole, not under
    // PageControl2, which the recursive search allows.
    QTabWidget* PageControl2 = control<QTabWidget>("PageControl2");
    QWidget* TabSheet7 = control<QWidget>("TabSheet7");
    QPushButton* BitBtn3 = control<QPushButton>("BitBtn3");
    QProgressBar* Gauge1 = control<QProgressBar>("Gauge1");
    QTableWidget* GridJour = control<QTableWidget>("GridJour");
    JournalChart* ChartJour = control<JournalChart>("ChartJour");
    QPushButton* BtnJournal = control<QPushButton>("BtnJournal");
    QWidget* TabSheet8 = control<QWidget>("TabSheet8");
    QPushButton* BitBtn5 = control<QPushButton>("BitBtn5");
    QProgressBar* Gauge2 = control<QProgressBar>("Gauge2");
    QTreeWidget* ListView1 = control<QTreeWidget>("ListView1");
    QPushButton* BtnDiary = control<QPushButton>("BtnDiary");
};
inline JournalPageDriver journalPage(const QWidget& window)
{
    return JournalPageDriver(window);
}
