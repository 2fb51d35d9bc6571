// The meter-sim command: starts from a state file, serves with the faults it was
// given, and writes its state out on SIGUSR1 and at SIGTERM.
#include "pty_client.h"
#include "sim_test_helpers.h"
#include "state_file.h"
#include "test_support.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <csignal>

namespace {

// Beside the test program in the build tree: build/tests/.. -> build/tools/meter-sim.
QString meterSimPath()
{
    // The simulator is found relative to the running test binary, so the tests work only when both
    // come from the same build tree. Each test asserts the file is executable before starting it.
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../tools/meter-sim/meter-sim");
}

// Checks the condition at once, then every 20 ms until it holds or more than ms milliseconds have
// passed, and returns whether it held. A condition that is already true returns without sleeping.
// With the 5000 ms default that is about 250 polls at most.
bool waitFor(const std::function<bool()>& condition, int ms = 5000)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > ms)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    // Returns true only if the open succeeds and every byte is written. WriteOnly truncates an
    // existing file, and the QFile closes and flushes when it goes out of scope.
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Opens a write sequence as the program does: the counters, then the empty password
// scrambled with them and the meter's number. Returns the password's answer.
QByteArray sendEmptyPassword(PtyClient& client, std::uint32_t number)
{
    // The counters have to be read first, because bytes 2 and 3 of that reply, low byte first, are
    // the value the password is scrambled with.
    const QByteArray counters = client.exchange(buildRequest(FnReadCounters));
    // For example, 0x34 at byte 2 and 0x12 at byte 3 give low = 0x1234.
    const auto low = static_cast<std::uint16_t>(byteAt(counters, 2) | byteAt(counters, 3) << 8);
    // Only the size of this reply is checked by callers; 4 bytes is taken as an accepted password.
    return client.exchange(buildRequest(FnAccessPassword, scramblePassword({}, number, low)));
}

TEST(MeterSimCommand, ServesTheGivenStateAndDumpsWhatWasWritten)
{
    ASSERT_TRUE(QFileInfo(meterSimPath()).isExecutable()) << "build the meter-sim target first";
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("meter"));
    const QString stateFile = dir.filePath(QStringLiteral("start.json"));
    const QString dumpFile = dir.filePath(QStringLiteral("end.json"));
    // The factory number 77 set here should come back in the number reply as 4D 00 00: three
    // bytes, low first, with 0x4D = 77.
    ASSERT_TRUE(writeFile(stateFile, R"({"factoryNumber": 77, "operatingSeconds": 0})"));
    QProcess sim;
    // The --link path is where the simulator publishes a symlink to its pseudo-terminal. The fault
    // spec "silence,code=6" is expected to leave the correction read below unanswered.
    // --one-tariff is checked later in the dump, not in the state file.
    sim.start(meterSimPath(), {QStringLiteral("--link"), link, QStringLiteral("--state"), stateFile,
                               QStringLiteral("--dump"), dumpFile, QStringLiteral("--one-tariff"),
                               QStringLiteral("--fault"), QStringLiteral("silence,code=6")});
    ASSERT_TRUE(sim.waitForStarted());
    // The symlink appears only once the simulator is serving, so its presence is the readiness
    // signal. If it never appears, the simulator's stderr is printed to explain why.
    ASSERT_TRUE(waitFor([&] { return QFileInfo(link).isSymLink(); })) << sim.readAllStandardError().toStdString();

    PtyClient client(link);
    ASSERT_TRUE(client.isOpen());
    EXPECT_EQ(hexText(client.exchange(buildRequest(FnReadNumber))),
              hexText(buildRequest(FnReadNumber, hexBytes("4D 00 00"))));
    EXPECT_EQ(hexText(client.exchange(buildRequest(FnIdentification))),
              hexText(buildRequest(FnIdentification, hexBytes("05 01 01 60 04"))));
    // The 300 ms limit bounds the wait for an answer the silence fault should suppress.
    EXPECT_TRUE(client.exchange(buildRequest(FnReadCorrection), 300).isEmpty());

    EXPECT_EQ(sendEmptyPassword(client, 77).size(), 4);
    // Data 0C 22 sets PLC group 12 and address 34, which the dump must show later. The write is
    // accepted only after the password exchange above.
    EXPECT_EQ(client.exchange(buildRequest(FnWritePlcAddress, hexBytes("0C 22"))).size(), 4);

    ::kill(pid_t(sim.processId()), SIGUSR1);
    // Waiting for the SIGUSR1 dump to appear shows the signal was handled while the process keeps
    // running.
    ASSERT_TRUE(waitFor([&] { return QFileInfo::exists(dumpFile); }));
    // On Unix terminate sends SIGTERM, which the simulator handles by writing its dump and
    // exiting.
    sim.terminate();
    ASSERT_TRUE(sim.waitForFinished(5000));
    EXPECT_EQ(sim.exitStatus(), QProcess::NormalExit);
    // A normal exit with code 0 shows SIGTERM was caught and not left to kill the process.
    EXPECT_EQ(sim.exitCode(), 0) << sim.readAllStandardError().toStdString();
    // On the way out the simulator removes the symlink it published.
    EXPECT_FALSE(QFileInfo(link).isSymLink());

    MeterState dumped;
    ASSERT_TRUE(loadMeterStateFile(dumpFile, dumped, QDateTime::currentDateTime()));
    EXPECT_EQ(dumped.factoryNumber, 77u);
    EXPECT_EQ(dumped.plcGroup, 12);
    EXPECT_EQ(dumped.plcAddress, 34);
    // oneTariff can only have come from the --one-tariff flag, because the start state does not
    // set it.
    EXPECT_TRUE(dumped.oneTariff);
}

// The factory number a number reply carries, or -1 for silence (anything else fails).
int numberOnTheLine(PtyClient& client)
{
    ::tcflush(client.fd(), TCIFLUSH);  // nothing late from the previous one
    // An empty reply within 250 ms counts as silence. The flush before it keeps a late answer to
    // an earlier poll from being read as this one's.
    const QByteArray reply = client.exchange(buildRequest(FnReadNumber), 250);
    if (reply.isEmpty())
        return -1;
    EXPECT_EQ(reply.size(), 7) << hexText(reply).toStdString();
    // The number is three bytes, low first: F4 01 00 gives 500. A reply of the wrong size yields
    // -2 after a failed expectation, so it shows up as its own entry in the list of what was
    // heard.
    return reply.size() == 7 ? byteAt(reply, 2) | byteAt(reply, 3) << 8 | byteAt(reply, 4) << 16 : -2;
}

TEST(MeterSimCommand, ALineOfMetersAnswersInTurnAndEachKeepsWhatWasWrittenIntoIt)
{
    ASSERT_TRUE(QFileInfo(meterSimPath()).isExecutable()) << "build the meter-sim target first";
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("meter"));
    const QString stateFile = dir.filePath(QStringLiteral("start.json"));
    const QString dumpFile = dir.filePath(QStringLiteral("end.json"));
    // plcAddress is not given here. Untouched meters are later expected to show 100, as the loaded
    // default.
    const QByteArray startState = R"({"factoryNumber": 500, "plcGroup": 7})";
    ASSERT_TRUE(writeFile(stateFile, startState));
    // Three meters numbered from the state file's own, 700 ms each with 400 ms between.
    QProcess sim;
    // Three meters, each on the line for 700 ms with 400 ms gaps. No first number is given, so
    // they are numbered 500, 501 and 502 from the state file.
    sim.start(meterSimPath(), {QStringLiteral("--link"), link, QStringLiteral("--state"), stateFile,
                               QStringLiteral("--dump"), dumpFile, QStringLiteral("--line"),
                               QStringLiteral("3,700,400")});
    ASSERT_TRUE(sim.waitForStarted());
    ASSERT_TRUE(waitFor([&] { return QFileInfo(link).isSymLink(); })) << sim.readAllStandardError().toStdString();
    // The clock starts once the link exists, so it lags the simulator's own line clock slightly.
    // The loop bound below leaves margin for that.
    QElapsedTimer clock;
    clock.start();

    PtyClient client(link);
    ASSERT_TRUE(client.isOpen());
    // Meter 1 takes a new PLC address.
    QList<int> heard{numberOnTheLine(client)};
    // The first poll comes right after start, inside meter 1's 700 ms window.
    ASSERT_EQ(heard.first(), 500);
    // The password is scrambled with 500 because meter 1 carries that number.
    EXPECT_EQ(sendEmptyPassword(client, 500).size(), 4);
    const QByteArray write = buildRequest(FnWritePlcAddress, hexBytes("0C 22"));
    ASSERT_EQ(client.exchange(write).size(), 4);

    // Polled until well after the last one has gone: each number in turn, silence
    // between them and at the end.
    while (clock.elapsed() < 3 * 1100 + 600) {
        // The last meter leaves at 700+400+700+400+700 = 2900 ms, and polling runs to 3*1100+600 =
        // 3900 ms. Only changes are appended, so a run of identical answers or silences collapses
        // into one entry.
        const int number = numberOnTheLine(client);
        if (number != heard.last())
            heard.append(number);
    }
    EXPECT_EQ(heard, QList<int>({500, -1, 501, -1, 502, -1}));

    sim.terminate();
    ASSERT_TRUE(sim.waitForFinished(5000));
    EXPECT_EQ(sim.exitCode(), 0) << sim.readAllStandardError().toStdString();
    QFile dump(dumpFile);
    ASSERT_TRUE(dump.open(QIODevice::ReadOnly));
    // With a line, the dump is a JSON object with a line section and a meters array, not a single
    // meter state.
    const QJsonObject json = QJsonDocument::fromJson(dump.readAll()).object();
    EXPECT_EQ(json[QLatin1String("line")].toObject()[QLatin1String("count")].toInt(), 3);
    const QJsonArray meters = json[QLatin1String("meters")].toArray();
    ASSERT_EQ(meters.size(), 3);
    for (int i = 0; i < 3; ++i) {
        const QJsonObject m = meters[i].toObject();
        SCOPED_TRACE(i);
        EXPECT_EQ(m[QLatin1String("meter")].toInt(), i + 1);
        EXPECT_EQ(m[QLatin1String("number")].toInt(), 500 + i);
        // Every meter has left the line before SIGTERM, so none is dumped as on line.
        EXPECT_FALSE(m[QLatin1String("onLine")].toBool());
        // Each meter was polled at least once while it was present.
        EXPECT_GE(m[QLatin1String("requests")].toInt(), 1);
        MeterState state = defaultMeterState();
        QString error;
        const QJsonObject stateJson = m[QLatin1String("state")].toObject();
        ASSERT_TRUE(meterStateFromJson(stateJson, state, QDateTime::currentDateTime(), &error)) << error.toStdString();
        EXPECT_EQ(state.factoryNumber, 500u + i);
        // Only meter 1 took the write; the others came from the start state.
        const QJsonArray writes = m[QLatin1String("writes")].toArray();
        // Meter 1 got 0C 22, which is group 12 and address 34. The others keep group 7 from the
        // start state and address 100.
        EXPECT_EQ(state.plcGroup, i == 0 ? 12 : 7);
        EXPECT_EQ(state.plcAddress, i == 0 ? 34 : 100);
        // A meter's writes list holds the hex text of each write request it accepted.
        const QJsonArray expected = i == 0 ? QJsonArray{hexText(write)} : QJsonArray{};
        EXPECT_EQ(writes, expected);
    }
}

TEST(MeterSimCommand, ALineLeavesTheStateFileItStartsFromAsItWas)
{
    ASSERT_TRUE(QFileInfo(meterSimPath()).isExecutable()) << "build the meter-sim target first";
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("meter"));
    const QString stateFile = dir.filePath(QStringLiteral("meter.json"));
    const QByteArray startState = R"({"factoryNumber": 500})";
    ASSERT_TRUE(writeFile(stateFile, startState));
    QProcess sim;
    sim.start(meterSimPath(), {QStringLiteral("--link"), link, QStringLiteral("--state"), stateFile,
                               QStringLiteral("--line"), QStringLiteral("2,200,0")});
    ASSERT_TRUE(sim.waitForStarted());
    ASSERT_TRUE(waitFor([&] { return QFileInfo(link).isSymLink(); })) << sim.readAllStandardError().toStdString();
    sim.terminate();
    ASSERT_TRUE(sim.waitForFinished(5000));
    EXPECT_EQ(sim.exitCode(), 0) << sim.readAllStandardError().toStdString();
    // The start of every meter of the next run too: no line's dump over it.
    QFile start(stateFile);
    ASSERT_TRUE(start.open(QIODevice::ReadOnly));
    // The comparison is byte for byte against the text originally written, so even a rewrite with
    // equal content would fail.
    EXPECT_EQ(start.readAll(), startState);
}

TEST(MeterSimCommand, RefusesABadLine)
{
    ASSERT_TRUE(QFileInfo(meterSimPath()).isExecutable()) << "build the meter-sim target first";
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("meter"));
    // The bad values are: too few fields, a zero count, a negative present time, a non-numeric
    // gap, a first number whose third meter passes the largest factory number, and a present time
    // too large to parse.
    for (const char* value : {"3,400", "0,400,300", "3,-5,300", "3,400,many", "3,400,300,16777215",
                              "3,99999999999999999999,300"}) {
        QProcess sim;
        sim.start(meterSimPath(),
                  {QStringLiteral("--link"), link, QStringLiteral("--line"), QString::fromLatin1(value)});
        // A refused value should make the simulator exit on its own, without the test signalling
        // it.
        ASSERT_TRUE(sim.waitForFinished(5000));
        // Exit code 2 is what every refused argument is expected to give.
        EXPECT_EQ(sim.exitCode(), 2) << value;
        const QString message = QString::fromLocal8Bit(sim.readAllStandardError());
        EXPECT_TRUE(message.contains(QStringLiteral("bad line \"%1\"").arg(QLatin1String(value))))
            << value << ": " << message.toStdString();
        // A refusal must happen before any symlink is published.
        EXPECT_FALSE(QFileInfo(link).isSymLink());
    }
}

TEST(MeterSimCommand, RefusesABadFaultOrStateFile)
{
    ASSERT_TRUE(QFileInfo(meterSimPath()).isExecutable()) << "build the meter-sim target first";
    QTemporaryDir dir;
    const QString state = dir.filePath(QStringLiteral("bad.json"));
    // A billing day of 0 is expected to be rejected when the state file is loaded.
    ASSERT_TRUE(writeFile(state, R"({"billingDay": 0})"));
    const QString link = dir.filePath(QStringLiteral("meter"));
    // The cases are an unknown fault kind, the bad state file, and no arguments at all, which
    // means no --link either.
    for (const QStringList& args : {QStringList{"--link", link, "--fault", "loud"},
                                    QStringList{"--link", link, "--state", state}, QStringList{}}) {
        QProcess sim;
        sim.start(meterSimPath(), args);
        ASSERT_TRUE(sim.waitForFinished(5000));
        EXPECT_EQ(sim.exitCode(), 2) << args.join(' ').toStdString();
        EXPECT_FALSE(sim.readAllStandardError().isEmpty());
        EXPECT_FALSE(QFileInfo(link).isSymLink());
    }
}

}  // namespace
