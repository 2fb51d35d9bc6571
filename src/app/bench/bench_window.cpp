#include "app/bench/bench_window.h"
#include "app/bench/bench_position.h"
#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

QPushButton* makeButton(QWidget* parent, const char* name, const QString& text)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAccessibleName(text);
    return button;
}

} // namespace

BenchWindow::BenchWindow(const QList<BenchPositionConfig>& positions, BenchHost host, QWidget* parent)
    : QWidget(parent, Qt::Window), host_(std::move(host))
{
    setObjectName(QStringLiteral("BenchWindow"));
    setWindowTitle(QStringLiteral("Стенд"));
    setAccessibleName(QStringLiteral("Стенд"));

    table_ = new QTableWidget(int(positions.size()), ColumnCount, this);
    table_->setObjectName(QStringLiteral("BenchTable"));
    table_->setAccessibleName(QStringLiteral("Позиции стенда"));
    table_->setHorizontalHeaderLabels({QStringLiteral("Позиция"), QStringLiteral("Порт"), QStringLiteral("Заводской №"),
                                       QStringLiteral("Версия"), QStringLiteral("Время счетчика"),
                                       QStringLiteral("Состояние"), QStringLiteral("Результат")});
    table_->verticalHeader()->hide();
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setWordWrap(true);
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    table_->horizontalHeader()->setStretchLastSection(true);
    table_->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);

    connectAll_ = makeButton(this, "BtnConnectAll", QStringLiteral("Подключить все"));
    disconnectAll_ = makeButton(this, "BtnDisconnectAll", QStringLiteral("Отключить все"));
    writeAll_ = makeButton(this, "BtnWriteAll", QStringLiteral("Записать все"));
    writeAll_->setToolTip(QStringLiteral("Записать установки страницы «Установка» во все отвечающие счетчики (F12)"));
    automatic_ = new QCheckBox(QStringLiteral("Автоматически"), this);
    automatic_->setObjectName(QStringLiteral("CheckAutomatic"));
    automatic_->setAccessibleName(QStringLiteral("Автоматически"));
    automatic_->setToolTip(QStringLiteral("Записывать каждый поступивший счетчик без нажатия клавиш"));
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("BenchStatus"));
    status_->setAccessibleName(QStringLiteral("Итог стенда"));
    status_->setWordWrap(true);

    // F12 writes the bench while this window is the active one.
    writeAllAction_ = new QAction(QStringLiteral("Записать все"), this);
    writeAllAction_->setObjectName(QStringLiteral("ActionWriteAll"));
    writeAllAction_->setShortcut(QKeySequence(Qt::Key_F12));
    writeAllAction_->setShortcutContext(Qt::WindowShortcut);
    addAction(writeAllAction_);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(connectAll_);
    buttons->addWidget(disconnectAll_);
    buttons->addWidget(writeAll_);
    buttons->addStretch(1);
    buttons->addWidget(automatic_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(table_, 1);
    layout->addWidget(status_);

    for (int row = 0; row < positions.size(); ++row) {
        auto* position = new BenchPosition(positions[row], host_, this);
        positions_.append(position);
        connect(position, &BenchPosition::changed, this, [this, row] { showRow(row); });
        connect(position, &BenchPosition::writeEnded, this,
                [this, position](bool success) { writeEnded(position, success); });
        showRow(row);
    }

    connect(connectAll_, &QPushButton::clicked, this, &BenchWindow::connectAll);
    connect(disconnectAll_, &QPushButton::clicked, this, &BenchWindow::disconnectAll);
    connect(writeAll_, &QPushButton::clicked, this, &BenchWindow::writeAll);
    connect(writeAllAction_, &QAction::triggered, this, &BenchWindow::writeAll);
    connect(automatic_, &QCheckBox::toggled, this, [this](bool on) {
        for (BenchPosition* position : positions_)
            position->setAutomatic(on);
    });
    if (positions_.isEmpty())
        notice_ = QStringLiteral("Позиции стенда не заданы: перечислите порты в группе [Bench] файла настроек, "
                                 "например Positions=COM3,COM4.");
    showStatus();
}

BenchWindow::~BenchWindow()
{
    // The positions use the host, a member: they go (and close their ports) before it.
    qDeleteAll(positions_);
    positions_.clear();
}

void BenchWindow::connectAll()
{
    for (BenchPosition* position : positions_)
        position->connectPort();
}

void BenchWindow::disconnectAll()
{
    for (BenchPosition* position : positions_)
        position->disconnectPort();
}

void BenchWindow::writeAll()
{
    if (!batch_.isEmpty())
        return;  // the last "Записать все" is still under way
    const SettingsWriteRead read = host_.settings();
    notice_ = read.input ? host_.prepareWrite() : read.error;
    if (notice_.isEmpty()) {
        batchWritten_ = batchFailed_ = batchSilent_ = 0;
        for (BenchPosition* position : positions_) {
            if (position->writing())
                continue;  // the conveyor's write there counts by itself
            if (position->startWrite(*read.input))
                batch_.insert(position);
            else if (position->isOpen())
                ++batchSilent_;
        }
        if (batch_.isEmpty())
            notice_ = QStringLiteral("Ни один счетчик не отвечает: записывать некуда. Подключите позиции и дождитесь ответа счетчиков.");
        else
            notice_ = QStringLiteral("Запись: %1 счетчиков…").arg(batch_.size());
    }
    showStatus();
}

void BenchWindow::writeEnded(BenchPosition* position, bool success)
{
    ++(success ? written_ : failed_);
    if (batch_.remove(position)) {
        ++(success ? batchWritten_ : batchFailed_);
        if (batch_.isEmpty()) {
            notice_ = QStringLiteral("«Записать все» завершено: записано %1, ошибок %2").arg(batchWritten_).arg(batchFailed_);
            if (batchSilent_ > 0)
                notice_ += QStringLiteral(", без ответа %1").arg(batchSilent_);
            notice_ += u'.';
        }
    }
    showStatus();
}

void BenchWindow::showStatus()
{
    const QString shift = QStringLiteral("Записано: %1, ошибок: %2").arg(written_).arg(failed_);
    status_->setText(notice_.isEmpty() ? shift : notice_ + u' ' + shift);
}

void BenchWindow::showRow(int row)
{
    const BenchPosition* p = positions_.value(row);
    if (!p)
        return;
    const QString cells[ColumnCount] = {QString::number(row + 1), p->portName(), p->numberText(), p->versionText(),
                                        p->clockText(), p->stateText(), p->resultText()};
    for (int column = 0; column < ColumnCount; ++column) {
        QTableWidgetItem* item = table_->item(row, column);
        if (!item) {
            item = new QTableWidgetItem;
            table_->setItem(row, column, item);
        }
        if (item->text() != cells[column])
            item->setText(cells[column]);
    }
    table_->item(row, ColPort)->setToolTip(p->devicePath());
    table_->item(row, ColResult)->setToolTip(p->resultText());
}

void BenchWindow::closeEvent(QCloseEvent* event)
{
    // A closed bench holds no port: the main window or another program may need them.
    disconnectAll();
    QWidget::closeEvent(event);
}
