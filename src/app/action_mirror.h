#pragma once
// A menu item bound to an action: it shows the action's caption, shortcut, icon,
// enabled and visible state, and runs the action when chosen. The shortcut key itself
// stays with the action only (it is shown in the item's text).
class QAction;

void bindMenuItem(QAction* item, QAction* action);
