#include "app/application.h"
#include "app/about_box.h"
#include "app/config_store.h"
#include "app/form_help.h"
#include "app/formmain.h"
#include "app/machine_clock.h"
#include "app/message_presenter.h"
#include "app/secondary_windows.h"
#include <QApplication>
#include <QDir>
#include <QScreen>

int runApplication(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Программирование Коврел 480"));

    MessageBoxPresenter presenter;
    // The five windows, in this order; the other four belong to the main window.
    TFormMain main(ConfigStore::native(), presenter, QDir::currentPath());
    main.AboutBox = new TAboutBox(&main);
    main.FormSpoilage = createSpoilageWindow(&main);
    main.FormStatus = createStatusWindow(&main);
    main.FormHelp = new TFormHelp(&main);
    main.setSystemClock = setMachineClock;

    // Centred on the screen.
    if (const QScreen* screen = main.screen()) {
        QRect frame = main.frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        main.move(frame.topLeft());
    }
    main.show();
    return QApplication::exec();
}
