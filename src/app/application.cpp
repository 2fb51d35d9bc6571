#include "app/application.h"
#include "app/about_box.h"
#include "app/app_pictures.h"
#include "app/command_line.h"
#include "app/config_store.h"
#include "app/form_help.h"
#include "app/formmain.h"
#include "app/machine_clock.h"
#include "app/message_presenter.h"
#include "app/no_display.h"
#include "app/secondary_windows.h"
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QScreen>
#include <optional>

void setApplicationIdentity()
{
    // The name is the window class the desktop matches with the desktop entry
    // (StartupWMClass). No display name is set: the platform would append it to every
    // window's caption ("Справка — …"), and the captions are the windows' own; the
    // program's title is the main window's caption.
    QCoreApplication::setApplicationName(QStringLiteral("lentar"));
    QCoreApplication::setApplicationVersion(QStringLiteral(LENTAR_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral("ru.kovrel.Lentar3DM"));
}

int runApplication(int argc, char** argv, const CommandLine& line)
{
    const QString programName = QFileInfo(QString::fromLocal8Bit(argv[0])).fileName();
    std::optional<DisplayStartGuard> guard(
        std::in_place, noDisplayText(programName, displayRequest(line.platform, line.display)));
    QApplication app(argc, argv);
    guard.reset();
    const bool desktop = line.desktop;
    setApplicationIdentity();
    QApplication::setWindowIcon(programIcon());

    MessageBoxPresenter presenter;
    if (desktop) {
        const QString dataDir = desktopDataDir();
        const QString problem = prepareDataDir(dataDir, installedHelpFile(QCoreApplication::applicationDirPath()));
        if (!problem.isEmpty() || !QDir::setCurrent(dataDir))
            presenter.error(QStringLiteral("Ошибка"),
                            QStringLiteral("Не удалось подготовить рабочий каталог %1 (%2). Программа работает "
                                           "в каталоге %3.")
                                .arg(dataDir, problem.isEmpty() ? QStringLiteral("нет доступа") : problem,
                                     QDir::currentPath()));
    }

    // The five windows, in this order; the other four belong to the main window.
    // The program sets the machine's clock from the server where only root chose it.
    TFormMain main(ConfigStore::native(), presenter, QDir::currentPath(), {.setSystemClock = setMachineClock});
    auto* help = new TFormHelp(&main);
    main.setWindows({.AboutBox = new TAboutBox(&main),
                     .FormSpoilage = createSpoilageWindow(&main),
                     .FormStatus = createStatusWindow(&main),
                     .FormHelp = help});
    help->FormCreate(QDir::currentPath(), presenter, installedHelpFile(QCoreApplication::applicationDirPath()));

    // Centred on the screen.
    if (const QScreen* screen = main.screen()) {
        QRect frame = main.frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        main.move(frame.topLeft());
    }
    main.show();
    return QApplication::exec();
}
