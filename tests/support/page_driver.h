#pragma once
// A page of the main window as tests reach it: the page found by its object name, and
// its controls found under it by theirs, as a user's tools (and Qt's own tests) find them.
#include <QObject>
#include <QWidget>
#include <stdexcept>
#include <string>

// The child of `root` named `name`; a test that names one that is not there fails.
template <class T>
T* namedChild(const QObject& root, const char* name)
{
    T* child = root.findChild<T*>(QLatin1String(name));
    if (!child)
        throw std::logic_error(std::string("no control ") + name + " under " + root.objectName().toStdString());
    return child;
}

template <class Page>
struct PageDriver {
    PageDriver(const QWidget& window, const char* pageName) : page(namedChild<Page>(window, pageName)) {}

    // The control of the page named `name`.
    template <class T>
    T* control(const char* name) const
    {
        return namedChild<T>(*page, name);
    }

    // Set as the base is built, before a derived driver looks up its controls.
    Page* page;
};
