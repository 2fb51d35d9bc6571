// Construction of the main window: controls, engine, timers, then start-up.
#include "app/formmain_p.h"
#include "app/message_presenter.h"
#include "app/pages/journal_exporter.h"
#include "session/meter_line.h"
#include <QApplication>
#include <QCloseEvent>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimeEdit>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// The window's border is fixed: its size is that of its contents in the desktop's font,
// and never less than a client area of 633 x 437 below the menu bar.
void fitToContents(TFormMain* w)
{
    w->setFixedSize(w->sizeHint().expandedTo(QSize(633, 437 + w->menuBar()->sizeHint().height())));
}

} // namespace

TFormMain::TFormMain(ConfigStore configStore, MessagePresenter& messages, const QString& dir,
                     WindowEnvironment environment, QWidget* parent)
    : QMainWindow(parent),
      d(std::make_unique<Private>(this, std::move(configStore), messages, dir, std::move(environment)))
{
    setObjectName(QStringLiteral("FormMain"));
    setWindowTitle(QStringLiteral("Программирование Коврел 480 (ЛЕНТАР-3ДМ)"));
    // A fixed single border with the system menu and the minimise button.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    d->build();
}

TFormMain::Private::Private(TFormMain* window, ConfigStore configStore, MessagePresenter& messages,
                            const QString& dir, WindowEnvironment environment)
    : q(window), config_(std::move(configStore)), presenter_(messages), workDir_(dir), seams_(std::move(environment))
{
}

void TFormMain::Private::build()
{
    if (!seams().beep)
        seams().beep = [] { QApplication::beep(); };
    if (!seams().now)
        seams().now = [] { return QDateTime::currentDateTime(); };

    createSession();

    createActions();
    createMenus();
    createToolBar();
    createPages();
    createStatusBar();
    createTimers();

    ObserveSession();
    WireConnection();
    WireScanner();
    WireSettingsWrite();
    WireLocalLog();
    WireStatusMessages();
    WireDatabase();

    FormCreate();

    // Shaped for its modes, the window takes the size of its contents.
    fitToContents(q);
    focusFirstEditable(pages().TabSheet1);
}

void TFormMain::Private::focusFirstEditable(QWidget* page)
{
    for (QWidget* w = page->nextInFocusChain(); w != page; w = w->nextInFocusChain()) {
        if (!page->isAncestorOf(w))
            break;
        // The edit inside a spin box or picker takes Tab as its owner does.
        QWidget* owner = w;
        while (owner->parentWidget() &&
               (owner->parentWidget()->focusProxy() == owner || owner->focusProxy() == owner->parentWidget()))
            owner = owner->parentWidget();
        if ((owner->focusPolicy() & Qt::TabFocus) && owner->isEnabled() && owner->isVisibleTo(page)) {
            owner->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
}

TFormMain::~TFormMain()
{
    // The bench goes first: its positions record through this window's recorder and
    // ask its controls, which must outlive them.
    delete d->benchWindow_.data();
    // FormDestroy: the queue goes with the session's engine. Its timers stop first so
    // no tick reaches a window that is half gone.
    d->session_->startTimer().stop();
    d->session_->engine().stopTimers();
    // The window's parts go before its controls: what a control says while it is taken
    // down must not reach them.
    for (QObject* child : findChildren<QObject*>())
        child->blockSignals(true);
}

void TFormMain::setWindows(const Windows& windows)
{
    d->windows_ = windows;
}

const ModeChoice& TFormMain::mode() const
{
    return d->mode();
}

MeterSession& TFormMain::session()
{
    return d->session();
}

const MeterSession& TFormMain::session() const
{
    return d->session();
}

BenchWindow* TFormMain::benchWindow() const
{
    return d->benchWindow_;
}

void TFormMain::Private::createPages()
{
    pages_.PageControl1 = new QTabWidget(q);
    pages_.PageControl1->setObjectName(QStringLiteral("PageControl1"));
    pages_.PageControl1->setAccessibleName(QStringLiteral("Страницы"));

    pages_.TabSheet1 = new SetupPage(seams().now(), actionList().ActionCountCorrect);
    pages_.PageControl1->addTab(pages_.TabSheet1, QStringLiteral("Установка"));

    pages_.TabSheet6 = new PlcPage;
    QObject::connect(pages_.TabSheet6, &PlcPage::writeRequested, q,
            [this](const PlcWrite& write) { session_->queuePlcWrite(write.frames, write.done, write.failed); });
    pages_.PageControl1->addTab(pages_.TabSheet6, QStringLiteral("Plc-модем"));

    pages_.TabSheet3 = new JournalPage;
    exporter_ = new JournalExporter(presenter(), [this] { return seams().now(); }, q);
    exporter_->setExportDir(defaultExportDir());
    exporter_->desktop() = WorkbookDesktop::system(q);
    pages_.PageControl1->addTab(pages_.TabSheet3, QStringLiteral("Журнал"));

    pages_.TabSheet4 = new LogPage;
    QObject::connect(pages_.TabSheet4, &LogPage::changed, q, [this] { Memo_TerminalChange(); });
    pages_.PageControl1->addTab(pages_.TabSheet4, QString());  // caption set at start-up

    pages_.TabSheet5 = new DatabasePage;
    pages_.PageControl1->addTab(pages_.TabSheet5, QStringLiteral("База данных"));
    q->setCentralWidget(pages_.PageControl1);
}

void TFormMain::Private::createTimers()
{
    auto* pickersTick = new QTimer(q);  // Timer3: the pickers follow the clock
    pickersTick->setObjectName(QStringLiteral("Timer3"));
    pickersTick->setInterval(500);
    QObject::connect(pickersTick, &QTimer::timeout, q, [this] { Timer3Timer(); });
    pickersTick->start();
}

bool TFormMain::event(QEvent* e)
{
    if (e->type() == QEvent::WindowActivate) {
        const bool handled = QMainWindow::event(e);
        d->FormActivate();
        return handled;
    }
    if (e->type() == QEvent::Show && !d->firstShowSeen_) {
        // A kiosk session without a window manager, or one that prevents focus stealing,
        // may never activate the window: its first display counts as the first
        // activation all the same, once the event loop runs. Whichever of the two comes
        // first identifies the workstation; the other finds it done.
        d->firstShowSeen_ = true;
        QTimer::singleShot(0, this, [this] {
            if (!d->shownBefore_)
                d->FormActivate();
        });
    }
    if (e->type() == QEvent::FontChange || e->type() == QEvent::StyleChange) {
        const bool handled = QMainWindow::event(e);
        // The contents take the new font in first; then the window follows them.
        QTimer::singleShot(0, this, [this] { fitToContents(this); });
        return handled;
    }
    return QMainWindow::event(e);
}

void TFormMain::closeEvent(QCloseEvent* e)
{
    d->FormClose();
    e->accept();
}
