// The tool bar (ports, actions, scanner, write-result indicator) and the status bar.
#include "app/formmain_p.h"
#include "app/plain_text.h"
#include "app/indicator_shape.h"
#include "app/labeled_edit.h"
#include "app/throttled_label_text.h"
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>

namespace {

// A drop-down list as wide as its longest entry, and never narrower than
// `leastCharacters` characters, so that ports added later ("COM12") still show whole.
QComboBox* makeList(QWidget* parent, const char* name, int leastCharacters)
{
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QLatin1String(name));
    combo->setEditable(false);
    combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    combo->setMinimumContentsLength(leastCharacters);
    return combo;
}

QLabel* makeLabel(QWidget* parent, const char* name, const QString& caption)
{
    auto* label = plainLabel(new QLabel(caption, parent));
    label->setObjectName(QLatin1String(name));
    return label;
}

QToolButton* buttonFor(QToolBar* bar, QAction* action, const char* name)
{
    bar->addAction(action);
    auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(action));
    button->setObjectName(QLatin1String(name));
    return button;
}

QFrame* separator(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

} // namespace

void TFormMain::Private::createToolBar()
{
    toolBar().ToolBar1 = new QToolBar(q);
    toolBar().ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    toolBar().ToolBar1->setWindowTitle(QStringLiteral("Панель инструментов"));
    toolBar().ToolBar1->setMovable(false);
    toolBar().ToolBar1->setFloatable(false);
    toolBar().ToolBar1->setToolButtonStyle(Qt::ToolButtonIconOnly);
    toolBar().ToolBar1->setIconSize(QSize(16, 16));
    toolBar().ToolBar1->toggleViewAction()->setEnabled(false);
    q->setContextMenuPolicy(Qt::NoContextMenu);
    q->addToolBar(Qt::TopToolBarArea, toolBar().ToolBar1);

    toolBar().Panel1 = new QWidget(toolBar().ToolBar1);
    toolBar().Panel1->setObjectName(QStringLiteral("Panel1"));
    toolBar().Panel1->setAccessibleName(QStringLiteral("Порт и скорость"));
    toolBar().Label1 = makeLabel(toolBar().Panel1, "Label1", QStringLiteral("Порт:"));
    toolBar().ComboPort = makeList(toolBar().Panel1, "ComboPort", 5);
    attachLabel(toolBar().Label1, toolBar().ComboPort);
    toolBar().LabelBaud = makeLabel(toolBar().Panel1, "LabelBaud", QStringLiteral("Скорость :"));
    toolBar().ComboBaud = makeList(toolBar().Panel1, "ComboBaud", 4);
    toolBar().ComboBaud->addItems({QStringLiteral("1200"), QStringLiteral("2400"), QStringLiteral("4800"), QStringLiteral("9600")});
    toolBar().ComboBaud->setCurrentIndex(-1);  // start-up selects "4800"
    attachLabel(toolBar().LabelBaud, toolBar().ComboBaud);
    auto* panel1Layout = new QHBoxLayout(toolBar().Panel1);
    panel1Layout->setContentsMargins(4, 0, 4, 0);
    panel1Layout->setSpacing(4);
    for (QWidget* w : {static_cast<QWidget*>(toolBar().Label1), static_cast<QWidget*>(toolBar().ComboPort),
                       static_cast<QWidget*>(toolBar().LabelBaud), static_cast<QWidget*>(toolBar().ComboBaud)})
        panel1Layout->addWidget(w);
    toolBar().ToolBar1->addWidget(toolBar().Panel1);
    toolBar().ToolBar1->addSeparator();

    toolBar().ToolButton1 = buttonFor(toolBar().ToolBar1, actionList().ActionConnect, "ToolButton1");
    toolBar().ToolButton3 = buttonFor(toolBar().ToolBar1, actionList().ActionDisconnect, "ToolButton3");
    toolBar().ToolBar1->addSeparator();
    toolBar().ToolButton5 = buttonFor(toolBar().ToolBar1, actionList().ActionSetting, "ToolButton5");
    toolBar().ToolButton11 = buttonFor(toolBar().ToolBar1, actionList().ActionSpoilage, "ToolButton11");
    toolBar().ToolButton7 = buttonFor(toolBar().ToolBar1, actionList().ActionReset, "ToolButton7");
    toolBar().ToolBar1->addSeparator();
    toolBar().ToolButton9 = buttonFor(toolBar().ToolBar1, actionList().ActionOpen, "ToolButton9");
    toolBar().ToolButton10 = buttonFor(toolBar().ToolBar1, actionList().ActionClose, "ToolButton10");

    // This button has a hint of its own; the button takes its action's hint back on
    // every change of the action, so it is put back after each.
    const QString openHint = QStringLiteral("Открыть таблицу");
    toolBar().ToolButton9->setToolTip(openHint);
    QObject::connect(actionList().ActionOpen, &QAction::changed, toolBar().ToolButton9, [this, openHint] { toolBar().ToolButton9->setToolTip(openHint); });

    // The scanner panel and the indicator sit in one strip of their own, so that each
    // can be shown and hidden directly.
    auto* tail = new QWidget(toolBar().ToolBar1);
    tail->setObjectName(QStringLiteral("ToolBarTail"));
    tail->setAccessibleName(QStringLiteral("Сканер и индикатор"));
    auto* tailLayout = new QHBoxLayout(tail);
    tailLayout->setContentsMargins(0, 0, 0, 0);
    tailLayout->setSpacing(4);

    toolBar().Panel5 = new QWidget(tail);
    toolBar().Panel5->setObjectName(QStringLiteral("Panel5"));
    toolBar().Panel5->setAccessibleName(QStringLiteral("Сканер"));
    toolBar().Label3 = makeLabel(toolBar().Panel5, "Label3", QStringLiteral("Сканер:"));
    toolBar().ComboScaner = makeList(toolBar().Panel5, "ComboScaner", 5);
    attachLabel(toolBar().Label3, toolBar().ComboScaner);
    toolBar().CheckBox5 = new QCheckBox(QStringLiteral("Вкл"), toolBar().Panel5);
    toolBar().CheckBox5->setObjectName(QStringLiteral("CheckBox5"));
    toolBar().CheckBox5->setChecked(true);
    auto* panel5Layout = new QHBoxLayout(toolBar().Panel5);
    panel5Layout->setContentsMargins(0, 0, 0, 0);
    panel5Layout->setSpacing(4);
    panel5Layout->addWidget(toolBar().Label3);
    panel5Layout->addWidget(toolBar().ComboScaner);
    panel5Layout->addWidget(toolBar().CheckBox5);
    tailLayout->addWidget(toolBar().Panel5);

    toolBar().Shape1 = new IndicatorShape(tail);
    toolBar().Shape1->setObjectName(QStringLiteral("Shape1"));
    toolBar().Shape1->setAccessibleName(QStringLiteral("Результат записи"));
    toolBar().Shape1->hide();
    // The tool bar keeps the indicator's place while it is hidden, so that showing it
    // never pushes a control out of sight.
    QSizePolicy keepPlace = toolBar().Shape1->sizePolicy();
    keepPlace.setRetainSizeWhenHidden(true);
    toolBar().Shape1->setSizePolicy(keepPlace);
    tailLayout->addWidget(separator(tail));
    tailLayout->addWidget(toolBar().Shape1);
    toolBar().ToolBar1->addSeparator();
    toolBar().ToolBar1->addWidget(tail);
}

void TFormMain::Private::createStatusBar()
{
    statusPanels().StatusBar1 = new QStatusBar(q);
    statusPanels().StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    statusPanels().StatusBar1->setSizeGripEnabled(false);
    statusPanels().StatusBar1->setAccessibleName(QStringLiteral("Строка состояния"));
    statusPanels().StatusBar1Panel0 = plainLabel(new QLabel(statusPanels().StatusBar1));
    statusPanels().StatusBar1Panel0->setObjectName(QStringLiteral("StatusBar1Panel0"));
    statusPanels().StatusBar1Panel0->setFixedWidth(250);
    // The count changes at every request: with its height held at the font's and its own
    // background, the change repaints this panel alone, without laying the window out
    // again or repainting the status bar and the window behind it.
    statusPanels().StatusBar1Panel0->setFixedHeight(statusPanels().StatusBar1Panel0->sizeHint().height());
    statusPanels().StatusBar1Panel0->setAutoFillBackground(true);
    statusPanels().StatusBar1Panel0->setAccessibleName(QStringLiteral("Отправлено запросов"));
    // The count changes at every request. It is shown once a second, at the pickers'
    // tick (Timer3) whose clock shows a new second, in the time picker's paint pass; the
    // interval, a little longer than a second, only matters when the tick is late.
    constexpr int RequestCountIntervalMs = 1100;
    requestCount_ = new ThrottledLabelText(statusPanels().StatusBar1Panel0, RequestCountIntervalMs);
    statusPanels().StatusBar1Panel1 = plainLabel(new QLabel(statusPanels().StatusBar1));
    statusPanels().StatusBar1Panel1->setObjectName(QStringLiteral("StatusBar1Panel1"));
    statusPanels().StatusBar1Panel1->setMinimumWidth(50);
    statusPanels().StatusBar1Panel1->setAccessibleName(QStringLiteral("События линии"));
    statusPanels().StatusBar1->addWidget(statusPanels().StatusBar1Panel0);
    statusPanels().StatusBar1->addWidget(statusPanels().StatusBar1Panel1, 1);
    q->setStatusBar(statusPanels().StatusBar1);
}
