/*
 * Builds the bench window: a table with one row per configured position, each row backed by a
 * BenchPosition the window owns, and buttons that open, close and write all positions at once. A
 * batch ("Записать все", "Повторить ошибки" or one row's menu) reads the page's settings once and
 * asks each targeted position to write them. Positions that started or wait for their data go into
 * batch_ and leave it through attemptEnded, noMeter or settleBatch; when it empties,
 * endBatchIfDone puts the summary into notice_. Every log entry also feeds today_, the per-port
 * day counts shown in the rows and status line.
 */
#include "app/bench/bench_window.h"
#include "app/plain_text.h"
#include "app/bench/bench_position.h"
#include <QAccessible>
#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Gives each button a fixed object name and uses its visible text as its accessible name, so a
// screen reader says what the button shows.
QPushButton* makeButton(QWidget* parent, const char* name, const QString& text, const QString& tip)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAccessibleName(text);
    button->setToolTip(tip);
    return button;
}

const QString AutomaticLock = QStringLiteral("Идет автоматическая запись на стенде: установки не меняются, пока она "
                                             "не остановлена. Нажмите «Стоп» в окне «Стенд», чтобы изменить их.");

} // namespace

BenchWindow::BenchWindow(const QList<BenchPositionConfig>& positions, BenchHost host, QWidget* parent)
    : QWidget(parent, Qt::Window), host_(std::move(host))
{
    setObjectName(QStringLiteral("BenchWindow"));
    setWindowTitle(QStringLiteral("Стенд"));
    setAccessibleName(QStringLiteral("Стенд"));

    // Rows are indexed like positions_; their items are created on first use by showRow, not here.
    table_ = new QTableWidget(int(positions.size()), ColumnCount, this);
    table_->setObjectName(QStringLiteral("BenchTable"));
    table_->setAccessibleName(QStringLiteral("Позиции стенда"));
    table_->setHorizontalHeaderLabels({QStringLiteral("Позиция"), QStringLiteral("Порт"), QStringLiteral("Заводской №"),
                                       QStringLiteral("Версия"), QStringLiteral("Время счетчика"),
                                       QStringLiteral("Состояние"), QStringLiteral("Записано\nсегодня"),
                                       QStringLiteral("Ошибок\nсегодня"), QStringLiteral("Результат")});
    // The position column holds the on/off checkbox that positionSwitched reacts to.
    table_->horizontalHeaderItem(ColPosition)->setToolTip(QStringLiteral("Снимите отметку, чтобы выключить позицию"));
    table_->verticalHeader()->hide();
    // Nothing is typed into cells; the only user change that reaches itemChanged is the checkbox
    // of the position column.
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setWordWrap(true);
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    table_->horizontalHeader()->setStretchLastSection(true);
    table_->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // The table asks for room for all its rows and columns: the window opens with them.
    table_->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    // The right-click menu lists the table's own actions, here only writePosition_, which acts on
    // the current row.
    table_->setContextMenuPolicy(Qt::ActionsContextMenu);

    connectAll_ = makeButton(this, "BtnConnectAll", QStringLiteral("Подключить все"),
                             QStringLiteral("Открыть порты всех включенных позиций и начать опрос"));
    disconnectAll_ = makeButton(this, "BtnDisconnectAll", QStringLiteral("Отключить все"),
                                QStringLiteral("Закрыть порты всех позиций"));
    writeAll_ = makeButton(this, "BtnWriteAll", QStringLiteral("Записать все"),
                           QStringLiteral("Записать установки страницы «Установка» во все отвечающие счетчики, "
                                          "еще не записанные (F12)"));
    retryFailed_ = makeButton(this, "BtnRetryFailed", QStringLiteral("Повторить ошибки"),
                              QStringLiteral("Записать снова счетчики, запись которых не удалась"));
    stop_ = makeButton(this, "BtnStop", QStringLiteral("Стоп"),
                       QStringLiteral("Выключить автоматическую запись и отменить ожидающие записи; начатая запись "
                                      "счетчика доводится до конца"));
    automatic_ = new QCheckBox(QStringLiteral("Автоматически"), this);
    automatic_->setObjectName(QStringLiteral("CheckAutomatic"));
    automatic_->setAccessibleName(QStringLiteral("Автоматически"));
    automatic_->setToolTip(QStringLiteral("Записывать каждый поступивший счетчик без нажатия клавиш"));
    status_ = plainLabel(new QLabel(this));
    status_->setObjectName(QStringLiteral("BenchStatus"));
    status_->setAccessibleName(QStringLiteral("Итог стенда"));
    status_->setWordWrap(true);
    status_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);

    // F12 writes the bench while this window is the active one.
    writeAllAction_ = new QAction(QStringLiteral("Записать все"), this);
    writeAllAction_->setObjectName(QStringLiteral("ActionWriteAll"));
    writeAllAction_->setShortcut(QKeySequence(Qt::Key_F12));
    writeAllAction_->setShortcutContext(Qt::WindowShortcut);
    addAction(writeAllAction_);
    writePosition_ = new QAction(QStringLiteral("Записать эту позицию"), this);
    writePosition_->setObjectName(QStringLiteral("ActionWritePosition"));
    table_->addAction(writePosition_);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(connectAll_);
    buttons->addWidget(disconnectAll_);
    buttons->addWidget(writeAll_);
    buttons->addWidget(retryFailed_);
    buttons->addStretch(1);
    buttons->addWidget(automatic_);
    buttons->addWidget(stop_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(table_, 1);
    layout->addWidget(status_);

    // The day's counts start from what the host already has for that day rather than from zero;
    // attemptEnded keeps them up to date from here on.
    day_ = host_.now().date();
    today_ = host_.dayCounts(day_);
    // Row i and positions_[i] stay paired: positions_ is only appended to here, so the row index
    // captured in each lambda keeps naming the same position.
    for (int row = 0; row < positions.size(); ++row) {
        auto* position = new BenchPosition(positions[row], host_, this);
        positions_.append(position);
        connect(position, &BenchPosition::changed, this, [this, row] { showRow(row); });
        connect(position, &BenchPosition::attemptEnded, this,
                [this, row](const BenchLogEntry& entry) { attemptEnded(row, entry); });
        // Counted as silent only while the position still belongs to the batch, so a signal from a
        // write that is no longer in a batch changes no summary.
        connect(position, &BenchPosition::noMeter, this, [this, position] {
            if (batch_.remove(position)) {
                ++counts_.silent;
                endBatchIfDone();
                showStatus();
            }
        });
        connect(position, &BenchPosition::newPasswordTaken, this,
                [this](const PasswordFields& fields) { host_.newPasswordTaken(fields); });
        // Applies the configured off state before the first showRow, so the checkbox starts right;
        // turning an already-on position on returns at once.
        position->setOff(positions[row].off);
        showRow(row);
    }

    connect(connectAll_, &QPushButton::clicked, this, &BenchWindow::connectAll);
    connect(disconnectAll_, &QPushButton::clicked, this, &BenchWindow::disconnectAll);
    connect(writeAll_, &QPushButton::clicked, this, &BenchWindow::writeAll);
    connect(retryFailed_, &QPushButton::clicked, this, &BenchWindow::retryFailed);
    connect(stop_, &QPushButton::clicked, this, &BenchWindow::stop);
    connect(writeAllAction_, &QAction::triggered, this, &BenchWindow::writeAll);
    connect(writePosition_, &QAction::triggered, this, [this] { writePosition(table_->currentRow()); });
    connect(automatic_, &QCheckBox::toggled, this, &BenchWindow::automaticToggled);
    // itemChanged also fires for showRow's own updates; positionSwitched filters those out through
    // showingRow_ and the column.
    connect(table_, &QTableWidget::itemChanged, this, &BenchWindow::positionSwitched);
    if (positions_.isEmpty())
        notice_ = QStringLiteral("Позиции стенда не заданы: перечислите порты в группе [Bench] файла настроек, "
                                 "например Positions=COM3,COM4.");
    showStatus();
}

BenchWindow::~BenchWindow()
{
    // Closing has unlocked "Установка" already (closeEvent); the main window going
    // down takes its pages first, so the host is not asked here.
    // The positions use the host, a member: they go (and close their ports) before it.
    qDeleteAll(positions_);
    // Leaves no pointers to deleted positions in the list.
    positions_.clear();
}

void BenchWindow::connectAll()
{
    // Off positions stay closed; a port that fails to open says why in its row and is counted by
    // showStatus as a position without a port.
    for (BenchPosition* position : positions_)
        if (!position->isOff())
            position->connectPort();
    showStatus();
}

void BenchWindow::disconnectAll()
{
    // disconnectPort clears a position's waiting write and its writing flag, so settleBatch then
    // counts those batch members as cancelled.
    for (BenchPosition* position : positions_)
        position->disconnectPort();
    settleBatch();
}

void BenchWindow::writeAll()
{
    // Only meters not written since they arrived: a second press neither rewrites nor
    // re-records what is done.
    QList<BenchPosition*> targets;
    // Example: five positions, two written since their meters arrived: three targets, done = 2.
    // Off targets are still listed here and skipped by startBatch.
    for (BenchPosition* position : positions_)
        if (!position->presentWritten())
            targets.append(position);
    counts_ = {};
    counts_.done = int(positions_.size() - targets.size());
    startBatch(targets, Batch::All);
}

void BenchWindow::retryFailed()
{
    QList<BenchPosition*> targets;
    // Only positions whose last write for the present meter failed; done stays 0, so the summary
    // reports no meters written earlier.
    for (BenchPosition* position : positions_)
        if (position->presentFailed())
            targets.append(position);
    counts_ = {};
    if (targets.isEmpty()) {
        notice_ = QStringLiteral("Повторять нечего: нет счетчиков, запись которых не удалась.");
        showStatus();
        return;
    }
    startBatch(targets, Batch::Failed);
}

void BenchWindow::writePosition(int row)
{
    BenchPosition* position = positions_.value(row);
    if (!position)
        return;
    counts_ = {};
    startBatch({position}, Batch::One);
}

void BenchWindow::startBatch(const QList<BenchPosition*>& targets, Batch kind)
{
    // One batch at a time: a second press while positions still write or wait changes nothing but
    // the notice.
    if (!batch_.isEmpty()) {
        notice_ = QStringLiteral("Предыдущая запись еще идет: дождитесь ее окончания.");
        showStatus();
        return;
    }
    const SettingsWriteRead read = host_.settings();
    // Either the settings could not be read (read.error) or the host refused to prepare a write;
    // in both cases no position is touched.
    notice_ = read.input ? host_.prepareWrite() : read.error;
    if (!notice_.isEmpty()) {
        showStatus();
        return;
    }
    batchKind_ = kind;
    for (BenchPosition* position : targets) {
        if (position->isOff())
            continue;
        // A closed port is counted at once and never joins the batch.
        if (!position->isOpen()) {
            ++counts_.noPort;  // its row keeps saying why
            continue;
        }
        if (position->writing())
            continue;  // the conveyor's write there counts by itself
        // A retry may need the password the meter took during its failed write; retryInput swaps
        // it in.
        const SettingsWriteInput input = kind == Batch::Failed ? position->retryInput(*read.input) : *read.input;
        switch (position->requestWrite(input)) {
        case BenchPosition::Request::Started:
        case BenchPosition::Request::Waiting:
            // A waiting position stays in the batch until its data arrive and the write ends, it
            // answers nothing (noMeter), or it is cancelled.
            batch_.insert(position);
            break;
        case BenchPosition::Request::NoMeter:
            ++counts_.silent;
            break;
        }
    }
    if (batch_.isEmpty())
        notice_ = QStringLiteral("Ни один счетчик не отвечает: записывать некуда. Подключите позиции и дождитесь ответа счетчиков.");
    else
        notice_ = QStringLiteral("Запись: %1 счетчиков…").arg(batch_.size());
    // Example: "Записать все" with three positions, all written already: no targets, done = 3,
    // silent = 0, so this message replaces "no meter answers". An empty batch never reaches
    // endBatchIfDone, so no summary follows.
    if (batch_.isEmpty() && counts_.done > 0 && counts_.silent == 0)
        notice_ = QStringLiteral("Все отвечающие счетчики уже записаны (%1). Чтобы записать счетчик снова, "
                                 "выберите его строку и «Записать эту позицию» в ее меню.").arg(counts_.done);
    showStatus();
}

void BenchWindow::attemptEnded(int row, BenchLogEntry entry)
{
    BenchPosition* position = positions_.value(row);
    // Log positions are numbered from 1, rows from 0.
    entry.position = QString::number(row + 1);
    // A failed log write is shown in the status line and the terminal, and stays shown until a
    // later entry logs without a problem.
    if (const QString problem = host_.log(entry); !problem.isEmpty()) {
        logProblem_ = problem;
        host_.terminalLine(problem);
    } else {
        logProblem_.clear();
    }
    // On the first entry of a new day the counts are reloaded from the host for that day instead
    // of being incremented here.
    if (entry.time.date() != day_) {  // a new day: its counts start from its own file
        day_ = entry.time.date();
        today_ = host_.dayCounts(day_);
    } else {
        // Keyed by port name; operator[] creates a zero count for a port with no entry yet, and
        // each bool adds 0 or 1. NoPort entries change no day count.
        BenchDayCount& count = today_[entry.port];
        count.written += entry.outcome == BenchOutcome::Written;
        count.failed += entry.outcome == BenchOutcome::Failed;
        count.missed += entry.outcome == BenchOutcome::Missed;
    }
    // Entries of positions outside the batch, such as conveyor writes or a port lost later, change
    // only the day counts, not the batch summary.
    if (batch_.remove(position)) {
        switch (entry.outcome) {
        case BenchOutcome::Written: ++counts_.written; break;
        case BenchOutcome::Failed: ++counts_.failed; break;
        case BenchOutcome::Missed: ++counts_.missed; break;
        case BenchOutcome::NoPort: ++counts_.noPort; break;
        }
        endBatchIfDone();
    }
    showRow(row);
    showStatus();
}

void BenchWindow::settleBatch()
{
    // A member neither writing nor waiting had its write dropped by "Стоп", switching off or
    // disconnecting; it is counted as cancelled. Members still writing stay until attemptEnded
    // removes them.
    for (auto it = batch_.begin(); it != batch_.end();) {
        if (!(*it)->writing() && !(*it)->waitingForData()) {
            ++counts_.cancelled;
            it = batch_.erase(it);
        } else {
            ++it;
        }
    }
    endBatchIfDone();
    showStatus();
}

void BenchWindow::endBatchIfDone()
{
    if (!batch_.isEmpty())
        return;
    // Example: "«Записать все» завершено: записано 3, ошибок 1, пропущено 0, без порта 1, уже
    // записаны ранее 2." The silent, done and cancelled parts appear only when nonzero.
    const QString name = batchKind_ == Batch::All      ? QStringLiteral("«Записать все»")
                         : batchKind_ == Batch::Failed ? QStringLiteral("«Повторить ошибки»")
                                                       : QStringLiteral("«Записать эту позицию»");
    notice_ = QStringLiteral("%1 завершено: записано %2, ошибок %3").arg(name).arg(counts_.written).arg(counts_.failed);
    if (counts_.silent > 0)
        notice_ += QStringLiteral(", без ответа %1").arg(counts_.silent);
    notice_ += QStringLiteral(", пропущено %1, без порта %2").arg(counts_.missed).arg(counts_.noPort);
    if (counts_.done > 0)
        notice_ += QStringLiteral(", уже записаны ранее %1").arg(counts_.done);
    if (counts_.cancelled > 0)
        notice_ += QStringLiteral(", отменено %1").arg(counts_.cancelled);
    notice_ += u'.';
}

void BenchWindow::stop()
{
    // Unchecking fires automaticToggled, which turns the conveyor off everywhere and unlocks the
    // settings page before waiting writes are dropped.
    automatic_->setChecked(false);
    for (BenchPosition* position : positions_)
        position->cancelWaiting(QStringLiteral("Не записан: запись отменена кнопкой «Стоп»"));
    // Writes already under way keep going and stay in the batch; only dropped waits are counted as
    // cancelled.
    settleBatch();
    notice_ = QStringLiteral("Автоматическая запись остановлена. ") + notice_;
    showStatus();
}

void BenchWindow::automaticToggled(bool on)
{
    // An off position never runs the conveyor, even while the box is checked.
    for (BenchPosition* position : positions_)
        position->setAutomatic(on && !position->isOff());
    // While automatic writing runs, the host locks the settings with AutomaticLock as the reason;
    // an empty string releases the lock.
    host_.lockSettings(on ? AutomaticLock : QString());
}

void BenchWindow::positionSwitched(QTableWidgetItem* item)
{
    // showingRow_ keeps showRow's own setCheckState from switching a position.
    if (showingRow_ || item->column() != ColPosition)
        return;
    BenchPosition* position = positions_.value(item->row());
    if (!position)
        return;
    position->setOff(item->checkState() != Qt::Checked);
    // A position switched back on rejoins the conveyor if the box is checked; one switched off
    // leaves it.
    position->setAutomatic(automatic_->isChecked() && !position->isOff());
    settleBatch();
    QStringList off;
    for (const BenchPosition* p : positions_)
        if (p->isOff())
            off << p->portName();
    // The host stores the full list of off ports after every switch, not just the one that
    // changed.
    host_.savePositionsOff(off);
}

void BenchWindow::showStatus()
{
    BenchDayCount day;
    // The status line shows the day's totals over all ports; the per-port counts appear in the
    // rows.
    for (const BenchDayCount& count : std::as_const(today_)) {
        day.written += count.written;
        day.failed += count.failed;
        day.missed += count.missed;
    }
    int noPort = 0;
    // Counts enabled positions whose port is closed for a reason, such as "Порт не открыт", "Порт
    // потерян" or "Ошибка настройки"; a position simply not yet connected is not counted.
    for (const BenchPosition* position : positions_)
        noPort += !position->isOff() && !position->isOpen() && position->stateText() != QStringLiteral("Не подключен");
    QString shift = QStringLiteral("Записано: %1, ошибок: %2, пропущено: %3 (за сегодня)")
                        .arg(day.written).arg(day.failed).arg(day.missed);
    if (noPort > 0)
        shift += QStringLiteral("; позиций без порта: %1").arg(noPort);
    QString text = notice_.isEmpty() ? shift : notice_ + u' ' + shift;
    if (!logProblem_.isEmpty())
        text += u' ' + logProblem_;
    status_->setText(text);
    // Screen readers hear the status line as it changes.
    status_->setAccessibleDescription(text);
}

void BenchWindow::showRow(int row)
{
    const BenchPosition* p = positions_.value(row);
    if (!p)
        return;
    // value() gives a zero count for a port with no entry, so a new row shows 0 and 0.
    const BenchDayCount count = today_.value(p->portName());
    const QString cells[ColumnCount] = {QString::number(row + 1), p->portName(), p->numberText(), p->versionText(),
                                        p->clockText(), p->stateText(), QString::number(count.written),
                                        QString::number(count.failed), p->resultText()};
    // Every change made below fires itemChanged; the flag stays set until the whole row is
    // updated.
    showingRow_ = true;
    for (int column = 0; column < ColumnCount; ++column) {
        QTableWidgetItem* item = table_->item(row, column);
        if (!item) {
            item = new QTableWidgetItem;
            // Only the first column's item gets a checkbox, and only when it is first created.
            if (column == ColPosition)
                item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            table_->setItem(row, column, item);
        }
        // Text is set only when it differs, which avoids needless itemChanged signals and repaints
        // on each changed().
        if (item->text() != cells[column])
            item->setText(cells[column]);
    }
    QTableWidgetItem* switchItem = table_->item(row, ColPosition);
    const Qt::CheckState on = p->isOff() ? Qt::Unchecked : Qt::Checked;
    if (switchItem->checkState() != on)
        switchItem->setCheckState(on);
    switchItem->setToolTip(p->isOff() ? QStringLiteral("Позиция выключена: отметьте, чтобы включить")
                                      : QStringLiteral("Позиция включена: снимите отметку, чтобы выключить"));
    table_->item(row, ColPort)->setToolTip(plainToolTip(p->devicePath()));
    table_->item(row, ColResult)->setToolTip(plainToolTip(p->resultText()));
    showingRow_ = false;
}

void BenchWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Sized on the first show only: a later show keeps whatever size the user gave the window.
    if (sized_)
        return;
    sized_ = true;
    // Large enough for every column and row whole at the font in use, within the screen.
    QSize want = sizeHint();
    if (const QScreen* s = screen())
        want = want.boundedTo(s->availableGeometry().size());
    // Example: a hint of 1400×500 on a screen with 1280×1000 available gives 1280×500, and the
    // window never shrinks below its current size.
    resize(want.expandedTo(size()));
}

void BenchWindow::closeEvent(QCloseEvent* event)
{
    // A closed bench holds no port: the main window or another program may need them.
    automatic_->setChecked(false);
    // Unchecking first releases the settings lock and stops the conveyor, so no automatic write
    // starts while the ports close.
    disconnectAll();
    QWidget::closeEvent(event);
}
