#include "app/application.h"
#include <QApplication>
#include <QMainWindow>

int runApplication(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Программирование Коврел 480"));
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Программирование Коврел 480 (ЛЕНТАР-3ДМ)"));
    window.show();
    return QApplication::exec();
}
