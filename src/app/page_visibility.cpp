/*
 * Shows or hides a page's tab by its current index in the tab widget; a page not in the widget is
 * left alone and counts as hidden.
 */
#include "app/page_visibility.h"
#include <QTabWidget>

void setPageVisible(QTabWidget* tabs, QWidget* page, bool visible)
{
    const int index = tabs->indexOf(page);
    if (index >= 0)
        tabs->setTabVisible(index, visible);
}

bool isPageVisible(const QTabWidget* tabs, const QWidget* page)
{
    const int index = tabs->indexOf(const_cast<QWidget*>(page));
    return index >= 0 && tabs->isTabVisible(index);
}
