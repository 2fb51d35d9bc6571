#include "app/application.h"
#include "app/command_line.h"
#include <QCoreApplication>
#include <QFileInfo>
#include <cstdio>

int main(int argc, char** argv)
{
    // --help and --version need no display, so they are answered before the
    // application (and its connection to the display) is created.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const CommandLine line = parseCommandLine(arguments);
    if (line.help || line.version) {
        const QString text = line.help ? helpText(QFileInfo(arguments.value(0)).fileName()) : versionText();
        std::fputs(text.toLocal8Bit().constData(), stdout);
        return 0;
    }
    return runApplication(argc, argv, line.desktop);
}
