#pragma once
// The command line of the simulator commands: --help and --version answer on the
// standard output and exit 0; an unknown option or an option without its value
// prints the mistake and the usage on the standard error and exits 2, as every other
// mistake on their command lines does.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>

inline void parseToolCommandLine(QCommandLineParser& parser, const QCommandLineOption& help,
                                 const QCommandLineOption& version)
{
    if (!parser.parse(QCoreApplication::arguments())) {
        std::fprintf(stderr, "%s: %s\n\n%s", QCoreApplication::applicationName().toLocal8Bit().constData(),
                     parser.errorText().toLocal8Bit().constData(), parser.helpText().toLocal8Bit().constData());
        std::exit(2);
    }
    if (parser.isSet(version))
        parser.showVersion();
    if (parser.isSet(help))
        parser.showHelp(0);
}
