/*
 * Builds the log page: a switch and a read-only monospace text view whose size is capped at
 * LineLimit lines. Every text change runs keepLineLimit. That method drops the first block once
 * the count goes over the limit and then emits changed. appendLine always writes, while warn
 * writes only while the switch is on.
 */
#include "app/pages/log_page.h"
#include "app/formmain_widgets.h"
#include <QCheckBox>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

using namespace formmain;

LogPage::LogPage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TabSheet4"));
    CheckBox_Terminal = check(this, "CheckBox_Terminal", QStringLiteral("Включен"));
    Memo_Terminal = new QPlainTextEdit(this);
    Memo_Terminal->setObjectName(QStringLiteral("Memo_Terminal"));
    Memo_Terminal->setReadOnly(true);
    Memo_Terminal->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo_Terminal->setAccessibleName(QStringLiteral("Журнал обмена"));
    QFont fixed(QStringLiteral("Monospace"));
    fixed.setStyleHint(QFont::TypeWriter);
    fixed.setPointSizeF(font().pointSizeF());
    Memo_Terminal->setFont(fixed);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(CheckBox_Terminal);
    layout->addWidget(Memo_Terminal, 1);
    connect(Memo_Terminal, &QPlainTextEdit::textChanged, this, &LogPage::keepLineLimit);
}

bool LogPage::logging() const
{
    return CheckBox_Terminal->isChecked();
}

void LogPage::setLogging(bool on)
{
    CheckBox_Terminal->setChecked(on);
}

void LogPage::appendLine(const QString& line)
{
    Memo_Terminal->appendPlainText(line);
}

void LogPage::warn(const QString& text)
{
    if (logging())
        appendLine(text);
}

void LogPage::clear()
{
    Memo_Terminal->clear();
}

void LogPage::keepLineLimit()
{
    // The removal below fires textChanged again synchronously. This flag makes that nested call
    // return at once, so it neither trims again nor emits changed a second time.
    if (trimming_)
        return;
    if (Memo_Terminal->blockCount() > LineLimit) {
        // Drop the oldest line in one step, without a repaint in between and without
        // this removal counting as a new change.
        trimming_ = true;
        Memo_Terminal->setUpdatesEnabled(false);
        QTextCursor cursor(Memo_Terminal->document()->firstBlock());
        // Selecting from the first block up to the start of the next takes the oldest line along
        // with its line break, so 1501 blocks become 1500.
        cursor.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
        Memo_Terminal->setUpdatesEnabled(true);
        trimming_ = false;
    }
    emit changed();
}
