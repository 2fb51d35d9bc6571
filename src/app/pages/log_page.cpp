#include "app/pages/log_page.h"
#include "app/formmain_widgets.h"
#include <QCheckBox>
#include <QPlainTextEdit>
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
}
