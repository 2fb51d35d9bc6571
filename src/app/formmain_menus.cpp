// The actions of ActionList1 and the main menu.
#include "app/action_mirror.h"
#include "app/formmain_p.h"
#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>
#include <QStyle>

namespace {

// Makes one action, parented to `owner`, whose hint becomes its tool tip and whose icon comes from
// the owner's current style. Returns it for the caller to store and connect.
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
    // Qt fires an action's shortcut only while the action sits in a shown widget, so without this
    // F12, F4, F8 and F9 would not work.
    owner->addAction(action);
    return action;
}

// A plain menu item whose triggered signal the caller connects; it belongs to no action list and
// has no shortcut.
QAction* makeItem(QMenu* menu, const char* name, const QString& caption)
{
    QAction* item = menu->addAction(caption);
    item->setObjectName(QLatin1String(name));
    return item;
}

// A separate QAction, owned by the menu and carrying its own object name, handed with `action` to
// bindMenuItem. N3, N4, N7 and the other bound items are thus distinct objects from the actions
// they stand for.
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
    // A copy is taken because remove() works in place and `caption` is const; "&Связь" gives the
    // accessible name "Связь".
    menu->setAccessibleName(QString(caption).remove(QLatin1Char('&')));
    return menu;
}

} // namespace

// Makes the nine actions with q as owner and parent. Disconnect, Setting, Close and CountCorrect
// start disabled, the rest enabled. ActionFocusCorrect has no caption or hint, only F8 and an
// icon.
void TFormMain::Private::createActions()
{
    using SP = QStyle::StandardPixmap;
    actionList().ActionConnect = makeAction(q, "ActionConnect", QStringLiteral("&Установить"), QStringLiteral("Установить связь"), {},
                               true, SP::SP_MediaPlay);
    actionList().ActionDisconnect = makeAction(q, "ActionDisconnect", QStringLiteral("&Разорвать"),
                                  QStringLiteral("Разорвать связь"), {}, false, SP::SP_MediaStop);
    actionList().ActionSetting = makeAction(q, "ActionSetting", QStringLiteral("&Записать"), QStringLiteral("Записать установки"),
                               QKeySequence(Qt::Key_F12), false, SP::SP_DialogSaveButton);
    actionList().ActionReset = makeAction(q, "ActionReset", QStringLiteral("&Сброс изменений"), QStringLiteral("Сброс изменений"), {},
                             true, SP::SP_BrowserReload);
    actionList().ActionOpen = makeAction(q, "ActionOpen", QStringLiteral("&Открыть"), QStringLiteral("открыть таблицу"), {}, true,
                            SP::SP_DirOpenIcon);
    actionList().ActionClose = makeAction(q, "ActionClose", QStringLiteral("&Закрыть"), QStringLiteral("Закрыть таблицу"), {}, false,
                             SP::SP_DialogCloseButton);
    actionList().ActionSpoilage = makeAction(q, "ActionSpoilage", QStringLiteral("&Брак"), QStringLiteral("Брак"),
                                QKeySequence(Qt::Key_F4), true, SP::SP_MessageBoxWarning);
    actionList().ActionFocusCorrect = makeAction(q, "ActionFocusCorrect", QString(), QString(), QKeySequence(Qt::Key_F8), true,
                                    SP::SP_ArrowRight);
    actionList().ActionCountCorrect = makeAction(q, "ActionCountCorrect", QString(), QStringLiteral("Пересчет коррекции"),
                                    QKeySequence(Qt::Key_F9), false, SP::SP_DialogApplyButton);
    // Listed in the same order as the fields of Actions.
    actionList().ActionList1 = {actionList().ActionConnect, actionList().ActionDisconnect,   actionList().ActionSetting,     actionList().ActionReset,       actionList().ActionOpen,
                   actionList().ActionClose,   actionList().ActionSpoilage,     actionList().ActionFocusCorrect, actionList().ActionCountCorrect};

    // q is the connection context, so these lambdas, which use `this`, are disconnected when the
    // window is destroyed.
    QObject::connect(actionList().ActionConnect, &QAction::triggered, q, [this] { ActionConnectExecute(); });
    QObject::connect(actionList().ActionDisconnect, &QAction::triggered, q, [this] { ActionDisconnectExecute(); });
    QObject::connect(actionList().ActionSetting, &QAction::triggered, q, [this] { ActionSettingExecute(); });
    QObject::connect(actionList().ActionReset, &QAction::triggered, q, [this] { ActionResetExecute(); });
    QObject::connect(actionList().ActionOpen, &QAction::triggered, q, [this] { ActionOpenExecute(); });
    QObject::connect(actionList().ActionClose, &QAction::triggered, q, [this] { ActionCloseExecute(); });
    QObject::connect(actionList().ActionSpoilage, &QAction::triggered, q, [this] { ActionSpoilageExecute(); });
    QObject::connect(actionList().ActionFocusCorrect, &QAction::triggered, q, [this] { ActionFocusCorrectExecute(); });
    QObject::connect(actionList().ActionCountCorrect, &QAction::triggered, q, [this] { ActionCountCorrectExecute(); });
}

// Fills the window's own menu bar with four menus in order: "Связь", "Установки", "База данных"
// and "?". Bound items reuse the actions made by createActions, which must therefore run first.
void TFormMain::Private::createMenus()
{
    menu().MainMenu1 = q->menuBar();
    menu().MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    menu().MainMenu1->setAccessibleName(QStringLiteral("Главное меню"));

    menu().N1 = makeMenu(q, "N1", QStringLiteral("&Связь"));
    menu().NPort = makeMenu(menu().N1, "NPort", QStringLiteral("&Порт"));
    menu().NPortGroup = new QActionGroup(menu().NPort);
    menu().NPortGroup->setObjectName(QStringLiteral("NPortGroup"));
    // ExclusiveOptional keeps at most one port checked but allows none, and clicking the checked
    // item unchecks it. The group starts empty; its items come from port enumeration.
    menu().NPortGroup->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    menu().N1->addMenu(menu().NPort);
    menu().NBaud = makeMenu(menu().N1, "NBaud", QStringLiteral("&Скорость"));
    // Default Exclusive policy: once an item is checked, exactly one speed stays checked.
    menu().NBaudGroup = new QActionGroup(menu().NBaud);
    menu().NBaudGroup->setObjectName(QStringLiteral("NBaudGroup"));
    menu().N12001 = makeItem(menu().NBaud, "N12001", QStringLiteral("1200"));
    menu().N24001 = makeItem(menu().NBaud, "N24001", QStringLiteral("2400"));
    menu().N48001 = makeItem(menu().NBaud, "N48001", QStringLiteral("4800"));
    menu().N96001 = makeItem(menu().NBaud, "N96001", QStringLiteral("9600"));
    int index = 0;
    // Each speed item becomes a checkable radio item in NBaudGroup. Its data is the running index:
    // 1200 → 0, 2400 → 1, 4800 → 2, 9600 → 3.
    for (QAction* item : {menu().N12001, menu().N24001, menu().N48001, menu().N96001}) {
        item->setCheckable(true);
        item->setData(index++);  // the index of the speed in ComboBaud
        menu().NBaudGroup->addAction(item);
    }
    // 4800 (data 2) is the speed checked at start; being in the exclusive group, this leaves the
    // other three unchecked.
    menu().N48001->setChecked(true);
    menu().N1->addMenu(menu().NBaud);
    menu().N1->addSeparator();
    // "Установить" and "Разорвать" reach the menu through bound items, not by adding the actions
    // themselves.
    menu().N3 = makeBoundItem(menu().N1, "N3", actionList().ActionConnect);
    menu().N4 = makeBoundItem(menu().N1, "N4", actionList().ActionDisconnect);
    menu().N1->addSeparator();
    menu().NBench = makeItem(menu().N1, "NBench", QStringLiteral("С&тенд…"));
    menu().N1->addSeparator();
    menu().NExit = makeItem(menu().N1, "NExit", QStringLiteral("В&ыход"));
    // NExit and NBench are plain items connected here, outside ActionList1, so neither has a
    // shortcut or an enabled state driven by an action.
    QObject::connect(menu().NExit, &QAction::triggered, q, [this] { NExitClick(); });
    QObject::connect(menu().NBench, &QAction::triggered, q, [this] { NBenchClick(); });
    menu().MainMenu1->addMenu(menu().N1);

    menu().N6 = makeMenu(q, "N6", QStringLiteral("&Установки"));
    // The menu order here is Setting, Spoilage, Reset, not the order of ActionList1.
    menu().N7 = makeBoundItem(menu().N6, "N7", actionList().ActionSetting);
    menu().N16 = makeBoundItem(menu().N6, "N16", actionList().ActionSpoilage);
    menu().N10 = makeBoundItem(menu().N6, "N10", actionList().ActionReset);
    menu().MainMenu1->addMenu(menu().N6);

    menu().N11 = makeMenu(q, "N11", QStringLiteral("&База данных"));
    menu().N12 = makeBoundItem(menu().N11, "N12", actionList().ActionOpen);
    menu().N13 = makeBoundItem(menu().N11, "N13", actionList().ActionClose);
    // The status decoder is a plain item, offered whatever the state of the browse view.
    menu().N17 = makeItem(menu().N11, "N17", QStringLiteral("&Расшифровка статуса"));
    QObject::connect(menu().N17, &QAction::triggered, q, [this] { N17Click(); });
    menu().MainMenu1->addMenu(menu().N11);

    // The "?" menu holds help and About, split by a separator.
    menu().N14 = makeMenu(q, "N14", QStringLiteral("&?"));
    menu().N19 = makeItem(menu().N14, "N19", QStringLiteral("&Справка"));
    QObject::connect(menu().N19, &QAction::triggered, q, [this] { N19Click(); });
    menu().N14->addSeparator();
    menu().N15 = makeItem(menu().N14, "N15", QStringLiteral("&О программе"));
    QObject::connect(menu().N15, &QAction::triggered, q, [this] { N15Click(); });
    menu().MainMenu1->addMenu(menu().N14);
}
