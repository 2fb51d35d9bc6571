// The session on a real line: the serial component on a pseudo-terminal served by
// the virtual meter, with the session's own timers. Connecting runs the poll cycle
// until the meter's data are known; the meter going away is silence.
#include "session/vacomm_meter_port.h"
#include "session/meter_session.h"
#include "virtual_meter.h"
#include "wait_until.h"
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct LineOperator : SessionOperator {
    bool terminalEnabled() const override { return false; }
    void refreshPassword(QByteArray&) override {}
};

} // namespace

TEST(SessionLine, APollCycleOnThePseudoTerminalAndSilenceWhenTheMeterStops)
{
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("meter"));
    MeterState state = defaultMeterState();
    state.factoryNumber = 104711;
    state.readings = {4000, 8000, 12000};
    VirtualMeter meter(state);
    QString error;
    ASSERT_TRUE(meter.start(link, &error)) << error.toStdString();

    LineOperator op;
    MeterSession session(op);
    TVaComm comm;
    comm.SetBaudrate(br4800);
    comm.SetParity(paMark);
    comm.SetMonitorEvents({ceRxChar});
    comm.SetDirectWrite(true);
    comm.SetPortNum(1);
    comm.DevicePathResolver = [&](const QString&) { return link; };
    comm.OnRxChar = [&](TVaCustomComm*, int) { session.engine().VaComm1RxChar(); };
    session.setPort(std::make_unique<VaCommMeterPort>(comm));
    QSignalSpy answering(&session, &MeterSession::answeringChanged);

    comm.Open();
    session.beginConnection();
    ASSERT_TRUE(waitUntil([&] { return session.data().readings.has_value() && session.data().ReadNumber != 0; }, 10000));
    EXPECT_EQ(session.data().ReadNumber, 104711u);
    EXPECT_EQ(session.data().readings->current, (std::array<std::int32_t, 3>{4000, 8000, 12000}));
    EXPECT_TRUE(session.answering());

    meter.stop();  // six requests go unanswered
    ASSERT_TRUE(waitUntil([&] { return !session.answering(); }, 10000));
    EXPECT_EQ(session.data().ReadNumber, 0u);
    ASSERT_EQ(answering.count(), 1);

    comm.Close();
    session.endConnection();
    EXPECT_FALSE(session.connected());
}
