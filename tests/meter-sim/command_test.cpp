// The meter-sim command: starts from a state file, serves with the faults it was
// given, and writes its state out on SIGUSR1 and at SIGTERM.
#include "pty_client.h"
#include "sim_test_helpers.h"
#include "state_file.h"
#include "test_support.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <csignal>

namespace {

// Beside the test program in the build tree: build/tests/.. -> build/tools/meter-sim.
QString meterSimPath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../tools/meter-sim/meter-sim");
}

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

TEST(MeterSimCommand, ServesTheGivenStateAndDumpsWhatWasWritten)
{
    ASSERT_TRUE(QFileInfo(meterSimPath()).isExecutable()) << "build the meter-sim target first";
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("meter"));
    const QString stateFile = dir.filePath(QStringLiteral("start.json"));
    const QString dumpFile = dir.filePath(QStringLiteral("end.json"));
    {
        QFile f(stateFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(R"({"factoryNumber": 77, "operatingSeconds": 0})");
    }
    QProcess sim;
    sim.start(meterSimPath(), {QStringLiteral("--link"), link, QStringLiteral("--state"), stateFile,
                               QStringLiteral("--dump"), dumpFile, QStringLiteral("--one-tariff"),
                               QStringLiteral("--fault"), QStringLiteral("silence,code=6")});
    ASSERT_TRUE(sim.waitForStarted());
    ASSERT_TRUE(waitFor([&] { return QFileInfo(link).isSymLink(); })) << sim.readAllStandardError().toStdString();

    PtyClient client(link);
    ASSERT_TRUE(client.isOpen());
    EXPECT_EQ(hexText(client.exchange(buildRequest(FnReadNumber))),
              hexText(buildRequest(FnReadNumber, hexBytes("4D 00 00"))));
    EXPECT_EQ(hexText(client.exchange(buildRequest(FnIdentification))),
              hexText(buildRequest(FnIdentification, hexBytes("05 01 01 60 04"))));
    EXPECT_TRUE(client.exchange(buildRequest(FnReadCorrection), 300).isEmpty());

    const QByteArray counters = client.exchange(buildRequest(FnReadCounters));
    const auto low = static_cast<std::uint16_t>(byteAt(counters, 2) | byteAt(counters, 3) << 8);
    EXPECT_EQ(client.exchange(buildRequest(FnAccessPassword, scramblePassword({}, 77, low))).size(), 4);
    EXPECT_EQ(client.exchange(buildRequest(FnWritePlcAddress, hexBytes("0C 22"))).size(), 4);

    ::kill(pid_t(sim.processId()), SIGUSR1);
    ASSERT_TRUE(waitFor([&] { return QFileInfo::exists(dumpFile); }));
    sim.terminate();
    ASSERT_TRUE(sim.waitForFinished(5000));
    EXPECT_EQ(sim.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(sim.exitCode(), 0) << sim.readAllStandardError().toStdString();
    EXPECT_FALSE(QFileInfo(link).isSymLink());

    MeterState dumped;
    ASSERT_TRUE(loadMeterStateFile(dumpFile, dumped, QDateTime::currentDateTime()));
    EXPECT_EQ(dumped.factoryNumber, 77u);
    EXPECT_EQ(dumped.plcGroup, 12);
    EXPECT_EQ(dumped.plcAddress, 34);
    EXPECT_TRUE(dumped.oneTariff);
}

TEST(MeterSimCommand, RefusesABadFaultOrStateFile)
{
    ASSERT_TRUE(QFileInfo(meterSimPath()).isExecutable()) << "build the meter-sim target first";
    QTemporaryDir dir;
    const QString state = dir.filePath(QStringLiteral("bad.json"));
    {
        QFile f(state);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(R"({"billingDay": 0})");
    }
    const QString link = dir.filePath(QStringLiteral("meter"));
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
