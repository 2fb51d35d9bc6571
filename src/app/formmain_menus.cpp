// The actions of ActionList1 and the main menu.
#include "app/action_mirror.h"
#include "app/formmain.h"
#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>
#include <QStyle>

namespace {

QAction* makeAction(QWidget* owner, const char* name, const QString& caption, const QString& hint,
                    const QKeySequence& shortcut, bool enabled, QStyle::StandardPixmap icon)
{
    auto* action = new QAction(caption, owner);
    action->setObjectName(QLatin1String(name));
    action->setToolTip(hint);
    action->setShortcut(shortcut);
    action->setEnabled(enabled);
    action->setIcon(owner->style()->standardIcon(icon));
    // Shortcuts work anywhere in the window.
    action->setShortcutContext(Qt::WindowShortcut);
    owner->addAction(action);
    return action;
}

QAction* makeItem(QMenu* menu, const char* name, const QString& caption)
{
    QAction* item = menu->addAction(caption);
    item->setObjectName(QLatin1String(name));
    return item;
}

QAction* makeBoundItem(QMenu* menu, const char* name, QAction* action)
{
    auto* item = new QAction(menu);
    item->setObjectName(QLatin1String(name));
    bindMenuItem(item, action);
    menu->addAction(item);
    return item;
}

QMenu* makeMenu(QWidget* parent, const char* name, const QString& caption)
{
    auto* menu = new QMenu(caption, parent);
    menu->setObjectName(QLatin1String(name));
    menu->setAccessibleName(QString(caption).remove(QLatin1Char('&')));
    return menu;
}

} // namespace

void TFormMain::createActions()
{
    using SP = QStyle::StandardPixmap;
    ActionConnect = makeAction(this, "ActionConnect", QStringLiteral("&Установить"), QStringLiteral("Установить связь"), {},
                               true, SP::SP_MediaPlay);
    ActionDisconnect = makeAction(this, "ActionDisconnect", QStringLiteral("&Разорвать"),
                                  QStringLiteral("Разорвать связь"), {}, false, SP::SP_MediaStop);
    ActionSetting = makeAction(this, "ActionSetting", QStringLiteral("&Записать"), QStringLiteral("Записать установки"),
                               QKeySequence(Qt::Key_F12), false, SP::SP_DialogSaveButton);
    ActionReset = makeAction(this, "ActionReset", QStringLiteral("&Сброс изменений"), QStringLiteral("Сброс изменений"), {},
                             true, SP::SP_BrowserReload);
    ActionOpen = makeAction(this, "ActionOpen", QStringLiteral("&Открыть"), QStringLiteral("открыть таблицу"), {}, true,
                            SP::SP_DirOpenIcon);
    ActionClose = makeAction(this, "ActionClose", QStringLiteral("&Закрыть"), QStringLiteral("Закрыть таблицу"), {}, false,
                             SP::SP_DialogCloseButton);
    ActionSpoilage = makeAction(this, "ActionSpoilage", QStringLiteral("&Брак"), QStringLiteral("Брак"),
                                QKeySequence(Qt::Key_F4), true, SP::SP_MessageBoxWarning);
    ActionFocusCorrect = makeAction(this, "ActionFocusCorrect", QString(), QString(), QKeySequence(Qt::Key_F8), true,
                                    SP::SP_ArrowRight);
    ActionCountCorrect = makeAction(this, "ActionCountCorrect", QString(), QStringLiteral("Пересчет коррекции"),
                                    QKeySequence(Qt::Key_F9), false, SP::SP_DialogApplyButton);
    ActionList1 = {ActionConnect, ActionDisconnect,   ActionSetting,     ActionReset,       ActionOpen,
                   ActionClose,   ActionSpoilage,     ActionFocusCorrect, ActionCountCorrect};

    connect(ActionConnect, &QAction::triggered, this, [this] { ActionConnectExecute(); });
    connect(ActionDisconnect, &QAction::triggered, this, [this] { ActionDisconnectExecute(); });
    connect(ActionSetting, &QAction::triggered, this, [this] { ActionSettingExecute(); });
    connect(ActionReset, &QAction::triggered, this, [this] { ActionResetExecute(); });
    connect(ActionOpen, &QAction::triggered, this, [this] { ActionOpenExecute(); });
    connect(ActionClose, &QAction::triggered, this, [this] { ActionCloseExecute(); });
    connect(ActionSpoilage, &QAction::triggered, this, [this] { ActionSpoilageExecute(); });
    connect(ActionFocusCorrect, &QAction::triggered, this, [this] { ActionFocusCorrectExecute(); });
    connect(ActionCountCorrect, &QAction::triggered, this, [this] { ActionCountCorrectExecute(); });
}

void TFormMain::createMenus()
{
    MainMenu1 = menuBar();
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    MainMenu1->setAccessibleName(QStringLiteral("Главное меню"));

    N1 = makeMenu(this, "N1", QStringLiteral("&Связь"));
    NPort = makeMenu(N1, "NPort", QStringLiteral("&Порт"));
    NPortGroup = new QActionGroup(NPort);
    NPortGroup->setObjectName(QStringLiteral("NPortGroup"));
    NPortGroup->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    N1->addMenu(NPort);
    NBaud = makeMenu(N1, "NBaud", QStringLiteral("&Скорость"));
    NBaudGroup = new QActionGroup(NBaud);
    NBaudGroup->setObjectName(QStringLiteral("NBaudGroup"));
    N12001 = makeItem(NBaud, "N12001", QStringLiteral("1200"));
    N24001 = makeItem(NBaud, "N24001", QStringLiteral("2400"));
    N48001 = makeItem(NBaud, "N48001", QStringLiteral("4800"));
    N96001 = makeItem(NBaud, "N96001", QStringLiteral("9600"));
    int index = 0;
    for (QAction* item : {N12001, N24001, N48001, N96001}) {
        item->setCheckable(true);
        item->setData(index++);  // the index of the speed in ComboBaud
        NBaudGroup->addAction(item);
    }
    N48001->setChecked(true);
    N1->addMenu(NBaud);
    N1->addSeparator();
    N3 = makeBoundItem(N1, "N3", ActionConnect);
    N4 = makeBoundItem(N1, "N4", ActionDisconnect);
    N1->addSeparator();
    NExit = makeItem(N1, "NExit", QStringLiteral("В&ыход"));
    connect(NExit, &QAction::triggered, this, [this] { NExitClick(); });
    MainMenu1->addMenu(N1);

    N6 = makeMenu(this, "N6", QStringLiteral("&Установки"));
    N7 = makeBoundItem(N6, "N7", ActionSetting);
    N16 = makeBoundItem(N6, "N16", ActionSpoilage);
    N10 = makeBoundItem(N6, "N10", ActionReset);
    MainMenu1->addMenu(N6);

    N11 = makeMenu(this, "N11", QStringLiteral("&База данных"));
    N12 = makeBoundItem(N11, "N12", ActionOpen);
    N13 = makeBoundItem(N11, "N13", ActionClose);
    N17 = makeItem(N11, "N17", QStringLiteral("&Расшифровка статуса"));
    connect(N17, &QAction::triggered, this, [this] { N17Click(); });
    MainMenu1->addMenu(N11);

    N14 = makeMenu(this, "N14", QStringLiteral("&?"));
    N19 = makeItem(N14, "N19", QStringLiteral("&Справка"));
    connect(N19, &QAction::triggered, this, [this] { N19Click(); });
    N14->addSeparator();
    N15 = makeItem(N14, "N15", QStringLiteral("&О программе"));
    connect(N15, &QAction::triggered, this, [this] { N15Click(); });
    MainMenu1->addMenu(N14);
}
