#pragma once
// Showing and hiding one page of a tab widget. The page keeps its place and index
// among the pages, so code that reaches a page by its index finds it there whether
// or not another page is hidden; a hidden page's tab is simply not offered.
class QTabWidget;
class QWidget;

void setPageVisible(QTabWidget* tabs, QWidget* page, bool visible);
bool isPageVisible(const QTabWidget* tabs, const QWidget* page);
