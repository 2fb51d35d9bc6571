/*
 * Copies an action's caption, icon, tips and state onto a menu item, copies them again on every
 * `changed` signal, and passes each triggering of the item on to the action.
 */
#include "app/action_mirror.h"
#include <QAction>

namespace {

void follow(QAction* item, const QAction* action)
{
    QString text = action->text();
    // The key is shown only in the text, for example "Открыть\tCtrl+O", so the item never owns the
    // shortcut itself.
    if (!action->shortcut().isEmpty())
        text += QLatin1Char('\t') + action->shortcut().toString(QKeySequence::NativeText);
    item->setText(text);
    item->setIcon(action->icon());
    item->setToolTip(action->toolTip());
    item->setStatusTip(action->statusTip());
    item->setEnabled(action->isEnabled());
    item->setVisible(action->isVisible());
}

} // namespace

void bindMenuItem(QAction* item, QAction* action)
{
    follow(item, action);
    QObject::connect(action, &QAction::changed, item, [item, action] { follow(item, action); });
    QObject::connect(item, &QAction::triggered, action, [action] { action->trigger(); });
}
