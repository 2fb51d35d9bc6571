#include "app/application.h"
#include "app/command_line.h"
#include <QCoreApplication>
#include <QFileInfo>
#include <cstdio>

int main(int argc, char** argv)
{
    // --help, --version and a wrong argument need no display, so they are answered
    // before the application (and its connection to the display) is created.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const CommandLine line = parseCommandLine(arguments);
    const QString programName = QFileInfo(arguments.value(0)).fileName();
    if (!line.wrong.isEmpty()) {
        std::fputs(wrongArgumentText(programName, line.wrong).toLocal8Bit().constData(), stderr);
        return 2;
    }
    if (line.help || line.version) {
        const QString text = line.help ? helpText(programName) : versionText();
        std::fputs(text.toLocal8Bit().constData(), stdout);
        return 0;
    }
    return runApplication(argc, argv, line);
}
