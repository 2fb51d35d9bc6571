#pragma once
// A meter session driven by hand against the virtual meter's model behind the scripted
// port: each step sends the head of the queue and hands the model's answer back, so no
// timing is involved. Observers see the session's signals as the window would.
#include "engine_fixture.h"
#include "meter_model.h"
#include "programming/password.h"
#include "session/meter_session.h"
#include <QSignalSpy>

struct TestOperator : SessionOperator {
    bool terminal = true;
    bool schedule = true;
    bool display = true;
    QString accessPassword;
    QDateTime clock = QDateTime(QDate(2024, 3, 1), QTime(9, 5, 7));

    bool terminalEnabled() const override { return terminal; }
    bool readsSchedule() const override { return schedule; }
    bool readsDisplaySet() const override { return display; }
    QDateTime now() const override { return clock; }
    void refreshPassword(QByteArray& request) override;
    MeterSession* session = nullptr;
};

inline void TestOperator::refreshPassword(QByteArray& request)
{
    RefreshPasswordFrame(request, PasswordFields{accessPassword, QString()}, session->data().ReadNumber,
                         session->data().OperatingSeconds);
}

struct SessionFixture {
    TestOperator op;
    MeterSession session{op};
    ScriptedPort* port = nullptr;
    MeterModel meter;
    QStringList log;

    explicit SessionFixture(const MeterState& state = defaultMeterState()) : meter(state, fixedClock())
    {
        op.session = &session;
        auto p = std::make_unique<ScriptedPort>();
        port = p.get();
        session.setPort(std::move(p));
        session.engine().setParityPauseMs(0);
        QObject::connect(&session, &MeterSession::logLine, [this](const QString& line) { log << line; });
    }

    static MeterClock fixedClock()
    {
        return {[] { return QDateTime(QDate(2024, 3, 1), QTime(9, 5, 7)); }, [] { return std::int64_t(0); }};
    }

    // Connected, with the identification request queued as TimerStart would queue it.
    void connect()
    {
        session.setConnected(true);
        session.engine().startAfterConnect();
    }
    // Sends the head of the queue; the meter answers it unless `silent`. Returns the
    // request's function code.
    std::uint8_t step(bool silent = false)
    {
        ExchangeEngine& e = session.engine();
        e.Timer1Timer();
        const QByteArray request = port->frames().last();
        if (silent) {
            e.Timer2Timer();
        } else {
            port->incoming = meter.respond(request);
            e.VaComm1RxChar();
        }
        return static_cast<std::uint8_t>(request[0]);
    }
};
