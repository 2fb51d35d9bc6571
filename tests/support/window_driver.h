#pragma once
// Reaches the main window's actions, menus, tool bar and status bar by their object
// names, as Qt's own tests do (findChild), so that a test drives the window as the
// operator does (an action triggered, a timer's tick) and reads what the window shows.
// A name must stand for one object of its type: two would make the test ambiguous, and
// the driver stops it at once.
#include "app/indicator_shape.h"
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QMetaObject>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QWidget>

class WindowDriver {
public:
    explicit WindowDriver(const QWidget& window) : window_(window) {}

    // The one object of type T named `name` under the window; null when there is none.
    template <class T>
    T* find(const QString& name) const
    {
        const QList<T*> found = window_.findChildren<T*>(name);
        if (found.size() > 1)
            qFatal("WindowDriver: %lld objects are named %s", static_cast<long long>(found.size()), qPrintable(name));
        return found.isEmpty() ? nullptr : found.first();
    }
    // The one object of type T named `name`; the test stops when there is none.
    template <class T>
    T* get(const QString& name) const
    {
        T* object = find<T>(name);
        if (!object)
            qFatal("WindowDriver: nothing is named %s", qPrintable(name));
        return object;
    }

    // An action of the window or a menu item ("ActionSetting", "N16").
    QAction* action(const QString& name) const { return get<QAction>(name); }
    QMenu* menu(const QString& name) const { return get<QMenu>(name); }
    QComboBox* combo(const QString& name) const { return get<QComboBox>(name); }
    QToolButton* toolButton(const QString& name) const { return get<QToolButton>(name); }
    QWidget* widget(const QString& name) const { return get<QWidget>(name); }
    // A panel of the status bar ("StatusBarWrite"); null when it is not shown at all.
    QLabel* statusPanel(const QString& name) const { return find<QLabel>(name); }
    QString statusText(const QString& name) const { return get<QLabel>(name)->text(); }
    QStatusBar* statusBar() const { return get<QStatusBar>(QStringLiteral("StatusBar1")); }
    // The write's result indicator on the tool bar.
    IndicatorShape* indicator() const { return dynamic_cast<IndicatorShape*>(widget(QStringLiteral("Shape1"))); }

    // The operator picks the entry `text` of the list `name`.
    void choose(const QString& name, const QString& text) const
    {
        QComboBox* list = combo(name);
        const int index = list->findText(text);
        list->setCurrentIndex(index);
        emit list->activated(index);
    }

    // One tick of the timer `name`, as its interval's end would give.
    void tick(const QString& name) const
    {
        QMetaObject::invokeMethod(get<QTimer>(name), "timeout", Qt::DirectConnection);
    }

private:
    const QWidget& window_;
};
