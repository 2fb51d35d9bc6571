// lentar-meter-sim: a meter of the ЛЕНТАР-3ДМ family on a pseudo-terminal, for operators,
// trainers and tests. Runs until SIGINT or SIGTERM, then writes its state out.
#include "state_file.h"
#include "virtual_meter.h"

#include "tool_command_line.h"
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QTime>
#include <csignal>
#include <cstdio>

namespace {

void say(const QString& text)
{
    // Text goes out in the local encoding with the program name in front; the traffic log set
    // below also calls this from the server thread.
    std::fprintf(stderr, "lentar-meter-sim: %s\n", text.toLocal8Bit().constData());
    std::fflush(stderr);
}

}  // namespace

// Exit status is 2 for a bad command line or state file, 1 when the meter cannot start or the
// final state write fails, and 0 otherwise.
int main(int argc, char** argv)
{
    // Signals are taken synchronously below; block them before any thread starts so
    // the server thread inherits the mask.
    sigset_t awaited;
    sigemptyset(&awaited);
    sigaddset(&awaited, SIGINT);
    sigaddset(&awaited, SIGTERM);
    // SIGUSR1 is blocked too, so sigwait takes it instead of its default action ending the
    // process.
    sigaddset(&awaited, SIGUSR1);
    pthread_sigmask(SIG_BLOCK, &awaited, nullptr);

    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("lentar-meter-sim"));
    QCoreApplication::setApplicationVersion(QStringLiteral(LENTAR_VERSION));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "A virtual ЛЕНТАР-3ДМ meter on a pseudo-terminal. SIGUSR1 writes the state out; "
        "SIGINT or SIGTERM ends the run and writes it out."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    const QCommandLineOption link(QStringLiteral("link"), QStringLiteral("Symbolic link to create for the port."),
                                  QStringLiteral("PATH"));
    const QCommandLineOption state(QStringLiteral("state"),
                                   QStringLiteral("State to start from (JSON); written back at exit unless --dump."),
                                   QStringLiteral("FILE"));
    const QCommandLineOption dump(QStringLiteral("dump"), QStringLiteral("Where to write the state at exit."),
                                  QStringLiteral("FILE"));
    const QCommandLineOption pace(QStringLiteral("pace"), QStringLiteral("Send answers at the line speed in force."));
    const QCommandLineOption delay(QStringLiteral("delay"), QStringLiteral("Wait this long before every answer."),
                                   QStringLiteral("MS"));
    const QCommandLineOption fault(QStringLiteral("fault"),
                                   QStringLiteral("Inject a fault: KIND[=VALUE][,code=C][,after=K][,count=N]; repeatable."),
                                   QStringLiteral("FAULT"));
    const QCommandLineOption oneTariff(QStringLiteral("one-tariff"), QStringLiteral("Be the one-tariff model."));
    const QCommandLineOption line(
        QStringLiteral("line"),
        QStringLiteral("Play a line of meters: COUNT,PRESENT_MS,GAP_MS[,FIRST_NUMBER]. Each answers for "
                       "PRESENT_MS with its own state and number (FIRST_NUMBER, by default the meter's own, then "
                       "the next ones), then the line is silent for GAP_MS, and after the last. The dump lists "
                       "every meter; the --state file is not written back."),
        QStringLiteral("LINE"));
    const QCommandLineOption verbose(QStringLiteral("verbose"), QStringLiteral("Print every request and answer."));
    parser.addOptions({link, state, dump, pace, delay, fault, oneTariff, line, verbose});
    parseToolCommandLine(parser, help, version);

    if (!parser.isSet(link)) {
        say(QStringLiteral("--link PATH is required"));
        return 2;
    }
    // A state file that does not exist yet is not an error: the run starts from the chosen default
    // state, and the same path can still receive the state at exit.
    MeterState initial = parser.isSet(oneTariff) ? oneTariffMeterState() : defaultMeterState();
    const QString stateFile = parser.value(state);
    if (!stateFile.isEmpty() && QFileInfo::exists(stateFile)) {
        QString error;
        if (!loadMeterStateFile(stateFile, initial, QDateTime::currentDateTime(), &error)) {
            say(error);
            return 2;
        }
    }
    QList<MeterFault> faults;
    // Every fault is parsed before the meter is built, so one bad --fault ends the run with 2
    // before any pseudo-terminal is opened.
    for (const QString& faultText : parser.values(fault)) {
        QString error;
        const auto f = parseFault(faultText, &error);
        if (!f) {
            say(error);
            return 2;
        }
        faults.append(*f);
    }
    bool delayOk = true;
    // Without --delay, delayOk stays true and the delay is 0; "--delay 50" gives 50, while
    // "--delay x" clears delayOk and "--delay -5" is negative, and both exit with 2.
    const int delayMs = parser.isSet(delay) ? parser.value(delay).toInt(&delayOk) : 0;
    if (!delayOk || delayMs < 0) {
        say(QStringLiteral("--delay takes a number of milliseconds"));
        return 2;
    }
    std::optional<MeterLinePlan> linePlan;
    if (parser.isSet(line)) {
        QString error;
        // parser.value returns only the last of repeated options, so a second --line is refused
        // rather than silently dropped.
        if (parser.values(line).size() > 1) {
            say(QStringLiteral("--line is given once"));
            return 2;
        }
        // The meter's own factory number is the default FIRST_NUMBER of the line.
        linePlan = parseMeterLine(parser.value(line), initial.factoryNumber, &error);
        if (!linePlan) {
            say(error);
            return 2;
        }
    }

    VirtualMeter meter(initial);
    // The line has to be set before start(), since its timing is counted from start().
    if (linePlan)
        meter.setLine(*linePlan, initial);
    for (const MeterFault& f : faults)
        meter.injectFault(f);
    meter.setPacing(parser.isSet(pace));
    meter.setReplyDelay(delayMs);
    if (parser.isSet(verbose))
        meter.setTrafficLog([](const QString& line) {
            say(QTime::currentTime().toString(QStringLiteral("HH:mm:ss.zzz ")) + line);
        });
    QString error;
    if (!meter.start(parser.value(link), &error)) {
        say(error);
        return 1;
    }
    say(QStringLiteral("serving on %1 -> %2").arg(meter.linkPath(), meter.slavePath()));

    // A line's dump is not a meter to start from: the state file stays as it was.
    const QString dumpFile = parser.isSet(dump) ? parser.value(dump) : linePlan ? QString() : stateFile;
    // Returns true when there is nowhere to write, so a run without a target still exits with 0.
    const auto writeState = [&] {
        if (dumpFile.isEmpty())
            return true;
        QString message;
        if (!meter.dumpState(dumpFile, &message)) {
            say(message);
            return false;
        }
        return true;
    };
    for (;;) {
        int signal = 0;
        // A failed sigwait is retried, so only a delivered signal leaves the loop.
        if (sigwait(&awaited, &signal) != 0)
            continue;
        if (signal == SIGUSR1) {
            // A failed write on SIGUSR1 is reported but does not end the run.
            writeState();
            continue;
        }
        break;
    }
    // The meter stops before the final write, so the state written out no longer changes under it.
    meter.stop();
    return writeState() ? 0 : 1;
}
