// The log page: "Терминал" in master mode, "Протокол" otherwise.
#include "app/formmain.h"
#include "app/formmain_widgets.h"
#include <QCheckBox>
#include <QPlainTextEdit>
#include <QVBoxLayout>

using namespace formmain;

// Builds the log page: a check box above a read-only text area that takes all spare height, in a
// fixed-pitch font at the window's point size. Each change of the area's text runs
// Memo_TerminalChange, and the page is returned for the caller to place.
QWidget* TFormMain::createLogPage()
{
    TabSheet4 = new QWidget;
    TabSheet4->setObjectName(QStringLiteral("TabSheet4"));
    CheckBox_Terminal = check(TabSheet4, "CheckBox_Terminal", QStringLiteral("Включен"));
    Memo_Terminal = new QPlainTextEdit(TabSheet4);
    Memo_Terminal->setObjectName(QStringLiteral("Memo_Terminal"));
    Memo_Terminal->setReadOnly(true);
    Memo_Terminal->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo_Terminal->setAccessibleName(QStringLiteral("Журнал обмена"));
    // The TypeWriter hint lets Qt fall back to some fixed-pitch family when none is named
    // "Monospace".
    QFont fixed(QStringLiteral("Monospace"));
    fixed.setStyleHint(QFont::TypeWriter);
    fixed.setPointSizeF(font().pointSizeF());
    Memo_Terminal->setFont(fixed);
    auto* layout = new QVBoxLayout(TabSheet4);
    layout->addWidget(CheckBox_Terminal);
    layout->addWidget(Memo_Terminal, 1);
    connect(Memo_Terminal, &QPlainTextEdit::textChanged, this, [this] { Memo_TerminalChange(); });
    return TabSheet4;
}
