// The tool bar (ports, actions, scanner, write-result indicator) and the status bar.
#include "app/formmain.h"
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
    auto* label = new QLabel(caption, parent);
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

void TFormMain::createToolBar()
{
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setWindowTitle(QStringLiteral("Панель инструментов"));
    ToolBar1->setMovable(false);
    ToolBar1->setFloatable(false);
    ToolBar1->setToolButtonStyle(Qt::ToolButtonIconOnly);
    ToolBar1->setIconSize(QSize(16, 16));
    ToolBar1->toggleViewAction()->setEnabled(false);
    setContextMenuPolicy(Qt::NoContextMenu);
    addToolBar(Qt::TopToolBarArea, ToolBar1);

    Panel1 = new QWidget(ToolBar1);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setAccessibleName(QStringLiteral("Порт и скорость"));
    Label1 = makeLabel(Panel1, "Label1", QStringLiteral("Порт:"));
    ComboPort = makeList(Panel1, "ComboPort", 5);
    attachLabel(Label1, ComboPort);
    LabelBaud = makeLabel(Panel1, "LabelBaud", QStringLiteral("Скорость :"));
    ComboBaud = makeList(Panel1, "ComboBaud", 4);
    ComboBaud->addItems({QStringLiteral("1200"), QStringLiteral("2400"), QStringLiteral("4800"), QStringLiteral("9600")});
    ComboBaud->setCurrentIndex(-1);  // start-up selects "4800"
    attachLabel(LabelBaud, ComboBaud);
    auto* panel1Layout = new QHBoxLayout(Panel1);
    panel1Layout->setContentsMargins(4, 0, 4, 0);
    panel1Layout->setSpacing(4);
    for (QWidget* w : {static_cast<QWidget*>(Label1), static_cast<QWidget*>(ComboPort),
                       static_cast<QWidget*>(LabelBaud), static_cast<QWidget*>(ComboBaud)})
        panel1Layout->addWidget(w);
    ToolBar1->addWidget(Panel1);
    ToolBar1->addSeparator();

    ToolButton1 = buttonFor(ToolBar1, ActionConnect, "ToolButton1");
    ToolButton3 = buttonFor(ToolBar1, ActionDisconnect, "ToolButton3");
    ToolBar1->addSeparator();
    ToolButton5 = buttonFor(ToolBar1, ActionSetting, "ToolButton5");
    ToolButton11 = buttonFor(ToolBar1, ActionSpoilage, "ToolButton11");
    ToolButton7 = buttonFor(ToolBar1, ActionReset, "ToolButton7");
    ToolBar1->addSeparator();
    ToolButton9 = buttonFor(ToolBar1, ActionOpen, "ToolButton9");
    ToolButton10 = buttonFor(ToolBar1, ActionClose, "ToolButton10");

    // This button has a hint of its own; the button takes its action's hint back on
    // every change of the action, so it is put back after each.
    const QString openHint = QStringLiteral("Открыть таблицу");
    ToolButton9->setToolTip(openHint);
    connect(ActionOpen, &QAction::changed, ToolButton9, [this, openHint] { ToolButton9->setToolTip(openHint); });

    // The scanner panel and the indicator sit in one strip of their own, so that each
    // can be shown and hidden directly.
    auto* tail = new QWidget(ToolBar1);
    tail->setObjectName(QStringLiteral("ToolBarTail"));
    tail->setAccessibleName(QStringLiteral("Сканер и индикатор"));
    auto* tailLayout = new QHBoxLayout(tail);
    tailLayout->setContentsMargins(0, 0, 0, 0);
    tailLayout->setSpacing(4);

    Panel5 = new QWidget(tail);
    Panel5->setObjectName(QStringLiteral("Panel5"));
    Panel5->setAccessibleName(QStringLiteral("Сканер"));
    Label3 = makeLabel(Panel5, "Label3", QStringLiteral("Сканер:"));
    ComboScaner = makeList(Panel5, "ComboScaner", 5);
    attachLabel(Label3, ComboScaner);
    CheckBox5 = new QCheckBox(QStringLiteral("Вкл"), Panel5);
    CheckBox5->setObjectName(QStringLiteral("CheckBox5"));
    CheckBox5->setChecked(true);
    auto* panel5Layout = new QHBoxLayout(Panel5);
    panel5Layout->setContentsMargins(0, 0, 0, 0);
    panel5Layout->setSpacing(4);
    panel5Layout->addWidget(Label3);
    panel5Layout->addWidget(ComboScaner);
    panel5Layout->addWidget(CheckBox5);
    tailLayout->addWidget(Panel5);

    Shape1 = new IndicatorShape(tail);
    Shape1->setObjectName(QStringLiteral("Shape1"));
    Shape1->setAccessibleName(QStringLiteral("Результат записи"));
    Shape1->hide();
    // The tool bar keeps the indicator's place while it is hidden, so that showing it
    // never pushes a control out of sight.
    QSizePolicy keepPlace = Shape1->sizePolicy();
    keepPlace.setRetainSizeWhenHidden(true);
    Shape1->setSizePolicy(keepPlace);
    tailLayout->addWidget(separator(tail));
    tailLayout->addWidget(Shape1);
    ToolBar1->addSeparator();
    ToolBar1->addWidget(tail);
}

void TFormMain::createStatusBar()
{
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    StatusBar1->setAccessibleName(QStringLiteral("Строка состояния"));
    StatusBar1Panel0 = new QLabel(StatusBar1);
    StatusBar1Panel0->setObjectName(QStringLiteral("StatusBar1Panel0"));
    StatusBar1Panel0->setFixedWidth(250);
    // The count changes at every request: with its height held at the font's and its own
    // background, the change repaints this panel alone, without laying the window out
    // again or repainting the status bar and the window behind it.
    StatusBar1Panel0->setFixedHeight(StatusBar1Panel0->sizeHint().height());
    StatusBar1Panel0->setAutoFillBackground(true);
    StatusBar1Panel0->setAccessibleName(QStringLiteral("Отправлено запросов"));
    requestCount_ = new ThrottledLabelText(StatusBar1Panel0);
    StatusBar1Panel1 = new QLabel(StatusBar1);
    StatusBar1Panel1->setObjectName(QStringLiteral("StatusBar1Panel1"));
    StatusBar1Panel1->setMinimumWidth(50);
    StatusBar1Panel1->setAccessibleName(QStringLiteral("События линии"));
    StatusBar1->addWidget(StatusBar1Panel0);
    StatusBar1->addWidget(StatusBar1Panel1, 1);
    setStatusBar(StatusBar1);
}
