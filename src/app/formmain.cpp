// Construction of the main window: controls, engine, timers, then start-up.
#include "app/formmain.h"
#include "app/message_presenter.h"
#include <QApplication>
#include <QCloseEvent>
#include <QMenuBar>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

TFormMain::TFormMain(ConfigStore config_, MessagePresenter& presenter_, const QString& workDir_, PortSource ports,
                     QWidget* parent)
    : QMainWindow(parent), config(std::move(config_)), presenter(presenter_), workDir(workDir_),
      portSource(std::move(ports))
{
    setObjectName(QStringLiteral("FormMain"));
    setWindowTitle(QStringLiteral("Программирование Коврел 480 (ЛЕНТАР-3ДМ)"));
    // A fixed single border with the system menu and the minimise button.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    // The fixed layout is drawn for a small, narrow dialog font (a condensed face where
    // the system has one, otherwise a synthesised narrowing).
    QFont small = font();
    small.setPixelSize(11);
    small.setStretch(QFont::SemiCondensed);
    setFont(small);

    beep = [] { QApplication::beep(); };
    now = [] { return QDateTime::currentDateTime(); };

    engine = std::make_unique<ExchangeEngine>(*this, meterPort_, this);
    Timer1 = &engine->Timer1;
    Timer2 = &engine->Timer2;
    TimerShape = &engine->TimerShape;

    createActions();
    createMenus();
    createToolBar();
    createPages();
    createStatusBar();
    createTimers();
    wireEditMarks();

    // The window's client area is 633 x 437 below the menu bar.
    setFixedSize(633, 437 + MainMenu1->sizeHint().height());

    InstallReplyHandlers();
    WireConnection();
    WireScanner();
    WireSettingsWrite();
    WireSchedule();
    WireCorrection();
    WirePlc();
    WireLocalLog();
    WireStatusMessages();
    WireDatabase();

    FormCreate();
}

TFormMain::~TFormMain()
{
    // FormDestroy: the queue goes with the engine. Stop the engine's timers first so no
    // tick reaches a window that is half gone.
    engine->Timer1.stop();
    engine->Timer2.stop();
    engine->TimerShape.stop();
}

void TFormMain::createPages()
{
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->setAccessibleName(QStringLiteral("Страницы"));
    PageControl1->addTab(createSetupPage(), QStringLiteral("Установка"));
    PageControl1->addTab(createPlcPage(), QStringLiteral("Plc-модем"));
    PageControl1->addTab(createJournalPage(), QStringLiteral("Журнал"));
    PageControl1->addTab(createLogPage(), QString());  // caption set at start-up
    PageControl1->addTab(createDatabasePage(), QStringLiteral("База данных"));
    setCentralWidget(PageControl1);
}

void TFormMain::createTimers()
{
    Timer3 = new QTimer(this);
    Timer3->setObjectName(QStringLiteral("Timer3"));
    Timer3->setInterval(500);
    connect(Timer3, &QTimer::timeout, this, [this] { Timer3Timer(); });
    Timer3->start();

    TimerStart = new QTimer(this);
    TimerStart->setObjectName(QStringLiteral("TimerStart"));
    TimerStart->setInterval(100);
    connect(TimerStart, &QTimer::timeout, this, [this] { TimerStartTimer(); });
}

bool TFormMain::event(QEvent* e)
{
    if (e->type() == QEvent::WindowActivate) {
        const bool handled = QMainWindow::event(e);
        FormActivate();
        return handled;
    }
    return QMainWindow::event(e);
}

void TFormMain::closeEvent(QCloseEvent* e)
{
    FormClose();
    e->accept();
}
